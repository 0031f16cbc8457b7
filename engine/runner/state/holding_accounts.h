#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/ordered_map.h"
#include "engine/plan/withdrawal_account_bucket.h"
#include "engine/runner/state/account_tables.h"
#include "engine/runner/state/run_entities.h"
#include "engine/state/entity_account_resolver.h"
#include "engine/state/investment_account_type.h"
#include "engine/tax/tax_treatment.h"

namespace kestrova::engine {

// An account as a run tells it apart: by its number, the place of its id among the keys of the
// accounts table, and by its id only outside the table. Made by HoldingAccounts::numbered.
struct NumberedAccount {
  std::string_view id;
  size_t place;
};

// The account each entry of a run's entities is held in, by handle, worked out once per id and
// kept while the resolver keeps its tables: the resolver answers by id, so new values, new
// entities under the same ids, and entries removed, hidden or shown again keep their answers; a
// holding entered into the resolver makes them all be worked out again. A change of the entries
// works out only the ids new to it and sorts the entries into cash and other holdings again. A
// withdrawal reads the same answers as numbers: the account's type and its place in the accounts
// table, and the entries sorted into cash and other holdings, so that it compares and hashes no id.
class HoldingAccounts {
 public:
  static constexpr size_t notInTable = std::numeric_limits<size_t>::max();
  // Whether a draw from an account of `type` is a tax-deferred distribution.
  static bool isTaxDeferredType(const std::optional<InvestmentAccountType>& type);
  // Taxable where an account of `type` taxes realised gains; unknown outside any account.
  static TaxTreatment realisedGainTreatmentOfType(const std::optional<InvestmentAccountType>& type);
  // The withdrawal bucket a draw from an account of `type` counts under; cash outside any account.
  static WithdrawalAccountBucket withdrawalBucketOfType(const std::optional<InvestmentAccountType>& type);
  // Where `id` stands among the keys of `accountTypes`; notInTable for none.
  static size_t placeIn(const OrderedMap<std::string, InvestmentAccountType>& accountTypes, std::string_view id);
  // Where `account`'s id stands among the keys of `tables.accountTypeById`: found by address for
  // an account of the tables' snapshot, by id for another.
  static size_t placeOf(const AccountTables& tables, const InvestmentAccount& account);
  // `account`, or the account under `id`, by its number in `tables`; an id must outlive the answer.
  static NumberedAccount numbered(const AccountTables& tables, const InvestmentAccount& account) {
    return {account.id, placeOf(tables, account)};
  }
  static NumberedAccount numbered(const AccountTables& tables, std::string_view id);

  // The account of each entry of `entities` by handle, as resolveAccountIdForEntity finds it, and
  // none at a handle the entries do not hold. Valid until the next call, and for the handles of
  // the entries `entities` holds now.
  const std::vector<std::optional<std::string>>& of(const RunEntities& entities, EntityAccountResolver& resolver);
  // The same answers read by handle through accountId and accountType, copying no id; valid as of().
  const HoldingAccounts& answersFor(const RunEntities& entities, EntityAccountResolver& resolver) {
    if (!isCurrent(entities, resolver, nullptr)) update(entities, resolver, nullptr);
    return *this;
  }
  // The same answers and the rest of what follows, with places in `accountTypes`; valid as of().
  // Inline: every withdrawal asks, and the answers mostly stand.
  const HoldingAccounts& withPlacesIn(const RunEntities& entities, EntityAccountResolver& resolver,
                                      const OrderedMap<std::string, InvestmentAccountType>& accountTypes) {
    if (!isCurrent(entities, resolver, &accountTypes)) update(entities, resolver, &accountTypes);
    return *this;
  }

  // What follows takes a handle of an entry, after withPlacesIn; the account and its type also
  // after answersFor.
  const std::optional<std::string>& accountId(EntityHandle handle) const { return known_[handle].accountId; }
  // The type of the entry's account, as accountTypeForEntity finds it.
  const std::optional<InvestmentAccountType>& accountType(EntityHandle handle) const { return known_[handle].type; }
  // Where the entry's account, and the entry's own id, stand among the keys of the accounts
  // table; notInTable for none.
  size_t accountPlace(EntityHandle handle) const { return known_[handle].accountPlace; }
  size_t idPlace(EntityHandle handle) const { return known_[handle].idPlace; }
  // Whether the entry is held in `account`, comparing numbers: ids only outside the table.
  bool isHeldIn(EntityHandle handle, const NumberedAccount& account) const {
    if (account.place != notInTable) return known_[handle].accountPlace == account.place;
    const std::optional<std::string>& accountId = known_[handle].accountId;
    return accountId && *accountId == account.id;
  }
  // Whether a draw from the entry's account is a tax-deferred distribution, and how a gain a sale
  // realises there is taxed, as isTaxDeferredType and realisedGainTreatmentOfType tell of its type.
  bool isTaxDeferred(EntityHandle handle) const { return known_[handle].taxDeferred; }
  TaxTreatment realisedGainTreatment(EntityHandle handle) const { return known_[handle].realisedGain; }
  // The withdrawal bucket of the entry's account, as withdrawalBucketOfType tells of its type.
  WithdrawalAccountBucket withdrawalBucket(EntityHandle handle) const { return known_[handle].withdrawalBucket; }
  // The entries that hold cash, and the plain holdings of any other type, in the entries' order.
  const std::vector<EntityHandle>& cash() const { return cash_; }
  const std::vector<EntityHandle>& otherHoldings() const { return otherHoldings_; }
  // Changes whenever the entries are sorted again, in any run.
  uint64_t revision() const { return revision_; }

 private:
  using AccountTypes = OrderedMap<std::string, InvestmentAccountType>;

  // What is known of the id of a handle, held or not.
  struct Known {
    std::optional<std::string> accountId;
    std::optional<InvestmentAccountType> type;
    bool taxDeferred = false;
    TaxTreatment realisedGain = TaxTreatment::unknown;
    size_t accountPlace = notInTable;
    size_t idPlace = notInTable;
    bool answered = false;
    // Whether the places are those of the table the places are kept for.
    bool placed = false;
    // The withdrawal bucket of the account; after the flags, in their padding.
    WithdrawalAccountBucket withdrawalBucket = WithdrawalAccountBucket::cash;
  };

  bool isCurrent(const RunEntities& entities, const EntityAccountResolver& resolver,
                 const AccountTypes* accountTypes) const {
    const bool sorted = resolver_ == &resolver && handles_ == &entities.handles() &&
                        tablesRevision_ == resolver.tablesRevision() && keyRevision_ == entities.keyRevision();
    return sorted && (accountTypes == nullptr || (sortedWithPlaces_ && accountTypes_ == accountTypes &&
                                                  accountTypesRevision_ == accountTypes->keyRevision()));
  }
  // Sorts the entries again, working out what is not known of their ids, and their places in
  // `accountTypes` when given.
  void update(const RunEntities& entities, EntityAccountResolver& resolver, const AccountTypes* accountTypes);

  std::vector<Known> known_;
  // The answers of of(), for the entries of the sorting they were copied at; 0 for none.
  std::vector<std::optional<std::string>> accounts_;
  std::vector<EntityHandle> accountsShown_;
  uint64_t accountsRevision_ = 0;
  std::vector<EntityHandle> cash_;
  std::vector<EntityHandle> otherHoldings_;
  // What the answers were worked out for.
  const EntityAccountResolver* resolver_ = nullptr;
  const EntityHandles* handles_ = nullptr;
  uint64_t tablesRevision_ = 0;
  // What the entries were last sorted for.
  uint64_t keyRevision_ = 0;
  // The table places are kept for, and its key revision; whether the last sorting placed every
  // entry in it.
  const AccountTypes* accountTypes_ = nullptr;
  uint64_t accountTypesRevision_ = 0;
  bool sortedWithPlaces_ = false;
  uint64_t revision_ = 0;
};

}  // namespace kestrova::engine
