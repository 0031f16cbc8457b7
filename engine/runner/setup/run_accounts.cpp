/*
 * Keeps one run's account tables, entries, resolver and owners in step as the run makes holdings
 * and members die, without changing the set-up's dividend settings.
 */
#include "engine/runner/setup/run_accounts.h"

#include <utility>

namespace kestrova::engine {

RunAccounts::RunAccounts(const AccountTables& setUpTables, const EntryAccounts& setUpEntries,
                         AccountOwnership ownership, const DividendReinvestment& setUpReinvestment)
    : tables_(setUpTables),
      entries_(setUpEntries),
      resolver_(EntityAccountResolver::overSetUpTables(setUpTables.accountIdByEntityId, setUpTables.accountTypeById)),
      ownership_(std::move(ownership)),
      reinvestment_(&setUpReinvestment) {}

void RunAccounts::registerRuntimeHolding(EntityHandle handle, const std::string& entityId,
                                         const std::string& accountId) {
  // Entered again under another account, the id gets a new key revision, which tells whoever
  // remembers where the tables hold it.
  const std::string* known = tables_.accountIdByEntityId.find(entityId);
  if (known != nullptr && *known != accountId) tables_.accountIdByEntityId.erase(entityId);
  tables_.accountIdByEntityId.insertOrAssign(entityId, accountId);
  // The entry by handle and the resolver by id must both hear of the account, or lookups by number
  // and by id would disagree.
  entries_.enter(handle, HoldingAccounts::placeIn(tables_.accountTypeById, accountId));
  resolver_.registerEntityAccount(entityId, accountId);
  if (reinvestment_->changesFor(handle, accountId, tables_)) {
    // Copied at the first change only; later holdings go into the same copy, to which the pointer
    // now leads.
    if (!ownReinvestment_) reinvestment_ = &ownReinvestment_.emplace(*reinvestment_);
    ownReinvestment_->enter(handle, accountId, tables_);
  }
}

void RunAccounts::applyHouseholdTransition(const HouseholdLifecycle& lifecycle, int64_t year) {
  ownership_.applyHouseholdTransition(lifecycle, year);
  // Cleared even if no owner changed; the entries are worked out from the owners.
  overflowAccountByOwner_.clear();
  contributionTargetByAccount_.clear();
}

}  // namespace kestrova::engine
