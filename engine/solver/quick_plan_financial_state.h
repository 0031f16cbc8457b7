#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/solver/quick_plan_inputs.h"
#include "engine/state/current_financial_state.h"
#include "engine/state/investment_account.h"
#include "engine/state/user_profile.h"

namespace kestrova::engine {

// The first household member of a quick plan is the primary, the second the spouse; ids and
// names of what the builder makes up follow the role.
struct QuickPlanRole {
  std::string_view key;    // "primary", "spouse"
  std::string_view label;  // "Primary", "Spouse"
};

QuickPlanRole quickPlanRole(size_t memberIndex);

// The resolved choices the made-up accounts are built from.
struct QuickPlanSavings {
  static constexpr double cashFraction = 0.05;

  double totalSavings = 0;
  SavingsTaxSplit split;
  QuickPlanAllocation allocation;
  // The primary's part of the retirement accounts' balances; the spouse has the rest.
  double primaryRetirementShare = 1.0;
  double taxableCostBasisFraction = 0.3;
};

// The saved state when it has any cash or investment account. Otherwise accounts made up from
// the total savings: household cash, a traditional 401(k) and a Roth IRA per member, and a
// joint taxable account, dated `asOf` and keeping the saved assets and debts.
CurrentFinancialState resolveQuickPlanFinancialState(const CurrentFinancialState& saved, const DateTime& asOf,
                                                     const std::vector<UserProfile>& members,
                                                     const QuickPlanSavings& savings);

// Where one member's contributions go.
struct QuickPlanMemberAccounts {
  std::string traditional401kId;
  std::string rothIraId;
};

struct QuickPlanContributionAccounts {
  CurrentFinancialState state;
  // One per member, in member order.
  std::vector<QuickPlanMemberAccounts> memberAccounts;
};

// The state with whatever contributions need added at a zero balance: a household cash account
// when there is none, each member's own traditional 401(k) and Roth IRA, and a taxable account
// owned by exactly the household. An account a member owns alone is used as it is.
QuickPlanContributionAccounts ensureQuickPlanContributionAccounts(const CurrentFinancialState& state,
                                                                  const std::vector<UserProfile>& members,
                                                                  const QuickPlanAllocation& allocation);

// `baseId` when no account has it, else the first free "<baseId>-2", "<baseId>-3", …
std::string availableAccountId(const std::vector<InvestmentAccountPtr>& accounts, std::string_view baseId);

// The id of the one taxable account owned by exactly these members; ArgumentError when there
// is none or more than one.
std::string householdTaxableAccountFor(const CurrentFinancialState& state, const std::vector<std::string>& memberIds);

// The sum of the cash balances and the investment accounts' totals.
double totalSavingsOf(const CurrentFinancialState& state);

}  // namespace kestrova::engine
