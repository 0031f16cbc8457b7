#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/state/entity.h"

namespace kestrova::engine {

// The dense number of an id among a run's entities.
using EntityHandle = uint32_t;

class SetUpEntityHandles;

// The number a set-up gave an id, with the set-up: entries numbered from that set-up find the id
// by it without hashing the id. A default one names no set-up and finds nothing by itself.
struct SetUpHandle {
  const SetUpEntityHandles* setUp = nullptr;
  EntityHandle handle = 0;

  bool operator==(const SetUpHandle&) const = default;
};

// The numbers a set-up gives, once, to the ids it knows before any run: its start snapshot's
// entities first, in the order a run enters them, then its plan's flows. It keeps every entity it
// numbered alive, so that it may know them by address: no other entity can take an address while
// the set-up lives. Read only once built, and shared by the set-up's runs on any thread.
class SetUpEntityHandles {
 public:
  // Numbers `entity`'s id unless it has a number, and knows `entity` by its address.
  void add(const EntityPtr& entity);
  // Numbers, after the ids added so far and in this order, the ids of the entities a run makes
  // itself: the income cash pool, then the cash the dividends of each stock holding added so far
  // are paid into, in the holdings' order. Called once, after the last add.
  void addRunMadeIds();

  std::optional<EntityHandle> find(const std::string& id) const;
  // The number of `id` with this set-up; a default one when the set-up did not number it.
  SetUpHandle setUpHandleOf(const std::string& id) const;
  // The number of the very entity `entity`, when the set-up numbered it.
  std::optional<EntityHandle> findEntity(const Entity* entity) const;
  const std::string& id(EntityHandle handle) const { return ids_[handle]; }
  size_t size() const { return ids_.size(); }
  // The numbers addRunMadeIds gave: the income cash pool's, and the dividend cash's of the stock
  // holding under `holding`; none for ids it did not number.
  std::optional<EntityHandle> incomeCashPool() const { return incomeCashPool_; }
  std::optional<EntityHandle> dividendCashOf(EntityHandle holding) const {
    if (holding >= dividendCashByHolding_.size() || dividendCashByHolding_[holding] == noNumber) return std::nullopt;
    return dividendCashByHolding_[holding];
  }

 private:
  static constexpr EntityHandle noNumber = std::numeric_limits<EntityHandle>::max();
  EntityHandle addId(const std::string& id);

  std::unordered_map<std::string, EntityHandle> byId_;
  // A deque, so that an id stays where it is while others are added.
  std::deque<std::string> ids_;
  std::unordered_map<const Entity*, EntityHandle> byAddress_;
  std::vector<EntityPtr> kept_;
  std::optional<EntityHandle> incomeCashPool_;
  std::vector<EntityHandle> dividendCashByHolding_;
};

// A run's numbering of ids: the set-up's numbers, then each id the run meets first gets the next
// one. A number is its id's for the whole run, also while no entity has the id; nothing reuses a
// number. A run's state and the preview copies of it share one numbering; runs never share one.
class EntityHandles {
 public:
  explicit EntityHandles(std::shared_ptr<const SetUpEntityHandles> setUp = nullptr);

  // The handle of `id`, given now if the id has none.
  EntityHandle intern(const std::string& id);
  std::optional<EntityHandle> find(const std::string& id) const;
  // The handle of `entity`'s id: found by address for an entity the set-up numbered, so that a
  // checkpoint of a scheduled entity hashes no id.
  EntityHandle ofEntity(const EntityPtr& entity);
  // The handle ofEntity gives when the id has one; none for an id the numbering has not met.
  std::optional<EntityHandle> findEntity(const EntityPtr& entity) const;
  // The handle of the income cash pool, and of `payoutId`, the cash the dividends of the holding
  // under `holding` are paid into: the set-up's number when it gave one, else as intern gives it.
  EntityHandle incomeCashPool();
  EntityHandle dividendCash(EntityHandle holding, const std::string& payoutId);
  // The income cash pool's handle when its id has one.
  std::optional<EntityHandle> findIncomeCashPool() const;
  // The id of `handle`, which stays where it is for as long as the numbering lives.
  const std::string& id(EntityHandle handle) const;
  size_t size() const { return setUpSize_ + ids_.size(); }
  // The set-up this numbering starts from; null without one.
  const SetUpEntityHandles* setUp() const { return setUp_.get(); }

 private:
  std::shared_ptr<const SetUpEntityHandles> setUp_;
  size_t setUpSize_ = 0;
  // The ids the run numbered, from setUpSize_ on; a deque, so that an id stays where it is while
  // others are added.
  std::unordered_map<std::string, EntityHandle> byId_;
  std::deque<std::string> ids_;
};

}  // namespace kestrova::engine
