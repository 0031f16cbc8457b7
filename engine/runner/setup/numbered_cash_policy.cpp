/*
 * Looks up each id of a cash policy once, so that later steps hold places, handles and pointers.
 * An id that finds nothing is not refused here: it leaves a null pointer, a default handle or a
 * false flag beside the id. The investment targets are found before the cash check, which scans
 * them.
 */
#include "engine/runner/setup/numbered_cash_policy.h"

#include <algorithm>

namespace kestrova::engine {

NumberedCashPolicy NumberedCashPolicy::of(const CashManagementPolicy& policy, const AccountTables& accounts,
                                          const AutoInvestmentTargets& targets, const EntityHandles& handles) {
  NumberedCashPolicy numbered;
  numbered.cashEntityId = policy.cashEntityId.value_or("");
  if (policy.cashEntityId) numbered.cash = handles.setUpHandleOf(*policy.cashEntityId);
  for (const std::string& accountId : policy.sellAccountIds) {
    numbered.saleAccounts.push_back({.account = HoldingAccounts::numbered(accounts, accountId),
                                     .isInvestmentAccount = accounts.investmentAccountsById.contains(accountId)});
  }
  const std::string investmentAccountId = policy.investmentAccountId.value_or("");
  if (const InvestmentAccountPtr* account = accounts.investmentAccountsById.find(investmentAccountId)) {
    numbered.investmentAccount = account->get();
  }
  numbered.investmentTargets = targets.find(investmentAccountId);
  // The null check has to come first, as the scan dereferences the list; without targets the
  // answer is false.
  numbered.targetsIncludeCash =
      numbered.investmentTargets != nullptr &&
      std::ranges::any_of(*numbered.investmentTargets, [&numbered](const AutoInvestmentTarget& target) {
        return target.targetEntityId == numbered.cashEntityId;
      });
  return numbered;
}

}  // namespace kestrova::engine
