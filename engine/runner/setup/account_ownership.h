#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/ordered_map.h"
#include "engine/runner/setup/household_lifecycle.h"
#include "engine/state/investment_account.h"
#include "engine/state/saving_account.h"

namespace kestrova::engine {

// The current owners of each account of a plan run, keyed by account id: the start state's cash
// accounts, then its investment accounts. Ownership only changes as household members die.
class AccountOwnership {
 public:
  using OwnerIds = std::vector<std::string>;

  AccountOwnership() = default;
  AccountOwnership(const std::vector<SavingAccountPtr>& cashAccounts,
                   const std::vector<InvestmentAccountPtr>& investmentAccounts);

  const OrderedMap<std::string, OwnerIds>& ownerIdsById() const { return ownerIdsById_; }
  // Changes whenever a death is applied and at no other time; a copy keeps it, and no other
  // ownership of the process shares it. Lets a reader keep what it worked out from the owners.
  uint64_t revision() const { return revision_; }
  // The account's current owners; empty for an unknown account. The list lives until the next
  // transition is applied.
  const OwnerIds& ownerIdsForAccount(const std::string& accountId) const;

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

  OrderedMap<std::string, OwnerIds> ownerIdsById_;
  uint64_t revision_ = freshRevision();
};

}  // namespace kestrova::engine
