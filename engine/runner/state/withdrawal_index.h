#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/ordered_map.h"
#include "engine/runner/state/holding_accounts.h"
#include "engine/runner/state/run_entities.h"
#include "engine/state/entity.h"
#include "engine/state/entity_account_resolver.h"
#include "engine/state/investment_account_type.h"

namespace kestrova::engine {

// The candidates of a tax funding among a run's entities: the cash holdings and the other plain
// holdings, each also by the account it is held in, as the account's place among the keys of the
// accounts table. Listed by `refresh` and kept while the entities show the same entries in the
// same order, every entry stays cash, another plain holding or neither, and the resolver and the
// table are the same ones with the same contents; any of these changing lists them anew. New
// values and new entities of the same kind under the same ids keep the lists, since accounts are
// answered by id, and so does showing entries again after a view hid some of them. Values are
// never kept: a funding reads them from the entities when it starts.
class WithdrawalIndex {
 public:
  using AccountTypes = OrderedMap<std::string, InvestmentAccountType>;
  static constexpr size_t notInTable = HoldingAccounts::notInTable;

  // A cash holding without an account, such as the income cash pool, with the place of its own
  // id among the table's keys: a strategy that names that id draws on the account instead.
  struct OutsideCash {
    EntityHandle handle = 0;
    size_t idPlace = notInTable;

    bool operator==(const OutsideCash&) const = default;
  };

  // Lists the candidates of `entities` unless the lists already hold for it.
  void refresh(const RunEntities& entities, EntityAccountResolver& resolver, const AccountTypes& accountTypes);

  // Every cash holding, in the entities' order.
  const std::vector<EntityHandle>& cashHandles() const { return cashHandles_; }
  // Every other plain holding, in the entities' order.
  const std::vector<EntityHandle>& nonCashHandles() const { return nonCashHandles_; }
  // The cash holdings of the account at `accountPlace` in the table, and its other plain holdings
  // as places in nonCashHandles; null for an account with none.
  const std::vector<EntityHandle>* cashInAccount(size_t accountPlace) const {
    return accountPlace < cashByAccount_.size() && !cashByAccount_[accountPlace].empty() ? &cashByAccount_[accountPlace]
                                                                                         : nullptr;
  }
  const std::vector<size_t>* nonCashInAccount(size_t accountPlace) const {
    return accountPlace < nonCashByAccount_.size() && !nonCashByAccount_[accountPlace].empty()
               ? &nonCashByAccount_[accountPlace]
               : nullptr;
  }
  // The cash holdings without an account, in the entities' order.
  const std::vector<OutsideCash>& outsideCash() const { return outsideCash_; }
  // Changes whenever `refresh` lists the candidates anew, which moves the lists elsewhere.
  uint64_t listing() const { return listing_; }

  // Whether the lists are those of `entities` as they stand: entries, order and kinds unchanged
  // since the last refresh, so that the cash holdings are exactly cashHandles().
  bool listsEntriesOf(const RunEntities& entities) const {
    return handles_ == &entities.handles() && keyRevision_ == entities.keyRevision();
  }
  // The place in the table of the account `resolver` finds for the holding at `handle`, as the
  // listing found it: notInTable for one without an account or of an account the table does not
  // hold. None when the index does not list the handle, or was listed with another resolver or
  // tables, whose answer may differ. Valid until the next refresh.
  std::optional<size_t> listedAccountPlace(EntityHandle handle, const EntityAccountResolver& resolver) const;

 private:
  // What an entry of the map is to a funding; assets, debts, incomes and the like are neither.
  enum class EntryKind : uint8_t { neither, cash, nonCash };
  static EntryKind kindOf(const Entity& entity);
  bool holdsFor(const RunEntities& entities, const EntityAccountResolver& resolver,
                const AccountTypes& accountTypes) const;
  // Lists the candidates of `entities` anew.
  void list(const RunEntities& entities, EntityAccountResolver& resolver, const AccountTypes& accountTypes);

  std::vector<EntityHandle> cashHandles_;
  std::vector<EntityHandle> nonCashHandles_;
  // By account place.
  std::vector<std::vector<EntityHandle>> cashByAccount_;
  std::vector<std::vector<size_t>> nonCashByAccount_;
  std::vector<OutsideCash> outsideCash_;
  // By handle: the listed holding's account place, or kNotListed.
  static constexpr size_t kNotListed = notInTable - 1;
  std::vector<size_t> accountPlaces_;

  // What the lists were made from: the entries in order and what each was.
  std::vector<EntityHandle> order_;
  std::vector<EntryKind> kinds_;
  const EntityAccountResolver* resolver_ = nullptr;
  const EntityHandles* handles_ = nullptr;
  const AccountTypes* accountTypes_ = nullptr;
  uint64_t tablesRevision_ = 0;
  uint64_t accountTypesRevision_ = 0;
  // The entries' key revision at the last refresh.
  uint64_t keyRevision_ = 0;
  uint64_t listing_ = 0;
};

}  // namespace kestrova::engine
