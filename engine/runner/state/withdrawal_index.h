#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/ordered_map.h"
#include "engine/runner/state/run_entities.h"
#include "engine/state/entity.h"
#include "engine/state/entity_account_resolver.h"

namespace kestrova::engine {

// The candidates of a tax funding among a run's entities: the cash holdings and the other plain
// holdings, each also by the account it is held in. Listed by `refresh` and kept while the
// entities show the same entries in the same order, every entry stays cash, another plain holding
// or neither, and the resolver is the same one with the same tables; any of these changing lists
// them anew. New values and new entities of the same kind under the same ids keep the lists, since
// accounts are answered by id, and so does showing entries again after a view hid some of them.
// Values are never kept: a funding reads them from the entities when it starts.
class WithdrawalIndex {
 public:
  // Lists the candidates of `entities` unless the lists already hold for it.
  void refresh(const RunEntities& entities, EntityAccountResolver& resolver);

  // Every cash holding, in the entities' order, and the handle of each.
  const std::vector<std::string>& cashIds() const { return cashIds_; }
  const std::vector<EntityHandle>& cashHandles() const { return cashHandles_; }
  // Every other plain holding, in the entities' order, and the handle of each.
  const std::vector<std::string>& nonCashIds() const { return nonCashIds_; }
  const std::vector<EntityHandle>& nonCashHandles() const { return nonCashHandles_; }
  // The cash holdings whose account resolves, by account, as handles: a funding pays from them
  // without looking their ids up.
  const OrderedMap<std::string, std::vector<EntityHandle>>& cashHandlesByAccount() const {
    return cashHandlesByAccount_;
  }
  // The other plain holdings whose account resolves, by account, as places in nonCashIds.
  const OrderedMap<std::string, std::vector<size_t>>& nonCashByAccount() const { return nonCashByAccount_; }
  // The cash holdings without an account, such as the income cash pool.
  const std::vector<std::string>& outsideCashIds() const { return outsideCashIds_; }
  // Changes whenever `refresh` lists the candidates anew, which moves their ids elsewhere.
  uint64_t listing() const { return listing_; }

  // Whether the lists are those of `entities` as they stand: entries, order and kinds unchanged
  // since the last refresh, so that the cash holdings are exactly cashHandles().
  bool listsEntriesOf(const RunEntities& entities) const {
    return handles_ == &entities.handles() && keyRevision_ == entities.keyRevision();
  }
  // The account `resolver` finds for the holding at `handle`, as the listing found it: null for
  // one without an account. None when the index does not list the handle, or was listed with
  // another resolver or tables, whose answer may differ. Valid until the next refresh.
  std::optional<const std::string*> listedAccountId(EntityHandle handle, const EntityAccountResolver& resolver) const;

 private:
  // What an entry of the map is to a funding; assets, debts, incomes and the like are neither.
  enum class EntryKind : uint8_t { neither, cash, nonCash };
  static EntryKind kindOf(const Entity& entity);
  bool holdsFor(const RunEntities& entities, const EntityAccountResolver& resolver) const;
  // Lists the candidates of `entities` anew.
  void list(const RunEntities& entities, EntityAccountResolver& resolver);

  std::vector<std::string> cashIds_;
  std::vector<EntityHandle> cashHandles_;
  std::vector<std::string> nonCashIds_;
  std::vector<EntityHandle> nonCashHandles_;
  OrderedMap<std::string, std::vector<EntityHandle>> cashHandlesByAccount_;
  OrderedMap<std::string, std::vector<size_t>> nonCashByAccount_;
  std::vector<std::string> outsideCashIds_;
  // By handle: where the listed holding's account stands in accountIds_, or one of the marks.
  static constexpr uint32_t kNotListed = UINT32_MAX;
  static constexpr uint32_t kNoAccount = UINT32_MAX - 1;
  std::vector<uint32_t> accountPlaces_;
  std::vector<std::string> accountIds_;

  // What the lists were made from: the entries in order and what each was.
  std::vector<EntityHandle> order_;
  std::vector<EntryKind> kinds_;
  const EntityAccountResolver* resolver_ = nullptr;
  const EntityHandles* handles_ = nullptr;
  uint64_t tablesRevision_ = 0;
  // The entries' key revision at the last refresh.
  uint64_t keyRevision_ = 0;
  uint64_t listing_ = 0;
};

}  // namespace kestrova::engine
