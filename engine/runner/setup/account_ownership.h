#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/runner/setup/household_lifecycle.h"
#include "engine/runner/state/account_tables.h"
#include "engine/runner/state/owner_numbering.h"
#include "engine/state/investment_account.h"
#include "engine/state/saving_account.h"

namespace kestrova::engine {

// The current owners of each account of a plan run, by the account's place among the keys of the
// accounts table, as owner numbers. Ownership only changes as household members die.
class AccountOwnership {
 public:
  using Owners = std::vector<OwnerNumber>;

  AccountOwnership() = default;
  // The owners the start state's cash accounts, then its investment accounts, list: of two
  // accounts with one id, the later one's. An account outside the table has no place to keep them.
  // An UnnumberedOwnerError for an owner `owners` has no number for.
  AccountOwnership(const AccountTables& tables, const std::vector<SavingAccountPtr>& cashAccounts,
                   const std::vector<InvestmentAccountPtr>& investmentAccounts, const OwnerNumbering& owners);

  // Changes whenever a death is applied and at no other time; a copy keeps it, and no other
  // ownership of the process shares it. Lets a reader keep what it worked out from the owners.
  uint64_t revision() const { return revision_; }
  // The current owners of the account at `place`; empty for a place outside the table. The list
  // lives until the next transition is applied.
  const Owners& ownersAt(size_t place) const {
    static const Owners none;
    return place < ownersByPlace_.size() ? ownersByPlace_[place] : none;
  }

  // Applies the deaths that take effect on January 1 of `year`: an account that loses an owner
  // keeps its living owners, or passes to the year's transfer recipient when none is left, or
  // stays without owners when nobody is alive. Returns whether anybody died, in which case
  // whatever the caller keyed by owner is out of date.
  bool applyHouseholdTransition(const HouseholdLifecycle& lifecycle, int64_t year);
  // Applies, in year order, every transition of the years before `startYear`; a run's own
  // events apply the later ones. Returns whether any was applied.
  bool applyHouseholdTransitionsBeforeYear(const HouseholdLifecycle& lifecycle, int64_t startYear);

 private:
  static uint64_t freshRevision();

  std::vector<Owners> ownersByPlace_;
  uint64_t revision_ = freshRevision();
};

}  // namespace kestrova::engine
