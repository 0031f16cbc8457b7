#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/errors.h"
#include "engine/state/entity.h"

namespace kestrova::engine {

// The dense number of an id among a run's entities.
using EntityHandle = uint32_t;

// An id reached a run that its numbering never gave a number: the set-up missed an id its runs
// meet.
KESTROVA_DEFINE_ERROR(UnnumberedEntityError, StateError);

// Throws the UnnumberedEntityError of `id`.
[[noreturn]] void throwUnnumberedEntityId(const std::string& id);

class EntityHandles;

// The number a numbering gave an id, with the numbering: entries numbered by it find the id by it
// without hashing the id. A default one names no numbering and finds nothing by itself.
struct SetUpHandle {
  const EntityHandles* setUp = nullptr;
  EntityHandle handle = 0;

  bool operator==(const SetUpHandle&) const = default;
};

// The numbers of every id a set-up's runs can meet, given once before any run: the snapshots'
// entities first, in the order a run enters them, then the plan's flows, then the ids the runs
// make. Built by the set-up, then only read, and shared by its runs on any thread: a run numbers no
// id of its own. A number is its id's for the whole run, also while no entity has the id.
//
// It keeps every entity it numbered alive, so that it may know them by address: no other entity
// can take an address while the numbering lives.
class EntityHandles {
 public:
  // A numbering that starts as `base`, which must outlive it, and keeps its numbers: a number
  // `base` gave stands for the same id here. A fixture numbers more ids in it.
  static EntityHandles extending(const EntityHandles& base);

  // Numbers `entity`'s id unless it has a number, and knows `entity` by its address.
  EntityHandle add(const EntityPtr& entity);
  // Numbers `id` unless it has a number.
  EntityHandle addId(const std::string& id);
  // Numbers, after the ids added so far and in this order, the ids of the entities a run makes
  // itself: the income cash pool, then the cash the dividends of each stock holding added so far
  // are paid into, in the holdings' order. Called once, after the last add.
  void addRunMadeIds();

  std::optional<EntityHandle> find(const std::string& id) const;
  // The number of `id`; an UnnumberedEntityError when it has none.
  EntityHandle require(const std::string& id) const;
  // The number of `id` with this numbering; a default one when it has none.
  SetUpHandle setUpHandleOf(const std::string& id) const;
  // The number of the very entity `entity`, when it was added.
  std::optional<EntityHandle> findEntity(const Entity* entity) const;
  // The id of `handle`, which stays where it is for as long as the numbering lives.
  const std::string& id(EntityHandle handle) const { return ids_[handle]; }
  size_t size() const { return ids_.size(); }
  // The number of the income cash pool, and of the cash the dividends of the stock holding under
  // `holding` are paid into; an UnnumberedEntityError when the numbering gave none.
  EntityHandle incomeCashPool() const;
  EntityHandle dividendCashOf(EntityHandle holding) const;
  // The income cash pool's number when it has one.
  std::optional<EntityHandle> findIncomeCashPool() const { return incomeCashPool_; }
  // Whether a number `numbering` gave stands for the same id here: it is this numbering or the
  // one this extends.
  bool keepsNumbersOf(const EntityHandles* numbering) const {
    return numbering == this || (numbering != nullptr && numbering == base_);
  }

 private:
  static constexpr EntityHandle noNumber = std::numeric_limits<EntityHandle>::max();

  std::unordered_map<std::string, EntityHandle> byId_;
  // A deque, so that an id stays where it is while others are added.
  std::deque<std::string> ids_;
  std::unordered_map<const Entity*, EntityHandle> byAddress_;
  std::vector<EntityPtr> kept_;
  std::optional<EntityHandle> incomeCashPool_;
  std::vector<EntityHandle> dividendCashByHolding_;
  const EntityHandles* base_ = nullptr;
};

}  // namespace kestrova::engine
