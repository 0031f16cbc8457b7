#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/runner/setup/account_ownership.h"
#include "engine/runner/setup/dividend_reinvestment.h"
#include "engine/runner/setup/household_lifecycle.h"
#include "engine/runner/state/account_tables.h"
#include "engine/runner/state/contribution_target.h"
#include "engine/runner/state/entry_accounts.h"
#include "engine/runner/state/handle_set.h"
#include "engine/runner/state/holding_accounts.h"
#include "engine/runner/state/owner_numbering.h"
#include "engine/state/entity_account_resolver.h"

namespace kestrova::engine {

// The accounts as one run sees them: the runner's tables with the holdings the run made inside
// accounts, the owners as the household's deaths leave them, and the cash entities the run made.
class RunAccounts {
 public:
  // The set-up's tables, entry accounts and dividend settings outlive the run.
  RunAccounts(const AccountTables& setUpTables, const EntryAccounts& setUpEntries, AccountOwnership ownership,
              const DividendReinvestment& setUpReinvestment);
  RunAccounts(const RunAccounts&) = delete;
  RunAccounts& operator=(const RunAccounts&) = delete;

  const AccountTables& tables() const { return tables_; }
  // The account each entry of the run is entered in, by number, the holdings entered included.
  const RunEntryAccounts& entryAccounts() const { return entries_; }
  EntityAccountResolver& resolver() { return resolver_; }
  const AccountOwnership& ownership() const { return ownership_; }
  // Cash entities made during the run, such as the income cash pool, in the order they appeared,
  // by their handles among the run's entities.
  HandleSet& runtimeCash() { return runtimeCash_; }
  const HandleSet& runtimeCash() const { return runtimeCash_; }
  // By owner number: the taxable account that takes what a contribution limit turns away, or
  // none. Emptied when owners change.
  std::unordered_map<OwnerNumber, std::optional<NumberedAccount>>& overflowAccountByOwner() {
    return overflowAccountByOwner_;
  }
  // By investment account: whom its contributions count for under a yearly limit, or none.
  // Emptied when owners change.
  std::unordered_map<const InvestmentAccount*, std::optional<ContributionTarget>>& contributionTargetByAccount() {
    return contributionTargetByAccount_;
  }

  // Enters a holding the run made inside `accountId`, under `handle` among the run's entries, in
  // every table that resolves accounts.
  void registerRuntimeHolding(EntityHandle handle, const std::string& entityId, const std::string& accountId);
  // Applies the deaths that take effect on January 1 of `year` to the owners.
  void applyHouseholdTransition(const HouseholdLifecycle& lifecycle, int64_t year);
  // The dividend setting of the investment account holding the holding under `holding`, the
  // holdings entered included; true without one.
  bool reinvestsDividends(EntityHandle holding) const { return reinvestment_->reinvests(holding); }

 private:
  AccountTables tables_;
  RunEntryAccounts entries_;
  EntityAccountResolver resolver_;
  AccountOwnership ownership_;
  HandleSet runtimeCash_;
  // The set-up's settings, or the run's own copy once a holding entered changes one.
  const DividendReinvestment* reinvestment_;
  std::optional<DividendReinvestment> ownReinvestment_;
  std::unordered_map<OwnerNumber, std::optional<NumberedAccount>> overflowAccountByOwner_;
  std::unordered_map<const InvestmentAccount*, std::optional<ContributionTarget>> contributionTargetByAccount_;
};

}  // namespace kestrova::engine
