#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/plan/financial_plan.h"
#include "engine/state/user_account_context.h"

namespace kestrova::app {

// Work incomes (the earned-income types) of the member that may end at the member's retirement:
// in plan order, owned by the member, without an end anchor, and not ending before the first day
// of the retirement month (January when unset). Empty without a retirement year for the member.
std::vector<engine::IncomePtr> suggestedRetirementIncomeRows(const engine::FinancialPlan& plan,
                                                             std::string_view userId);

// The plan in which the named incomes end at the member's retirement month, their end dates
// resolved from the new anchors. Throws ArgumentError when an id is not among the suggested rows,
// and passes on the anchor resolution's errors; the caller's plan stays as it was.
engine::FinancialPlanPtr linkIncomeRowsToRetirement(const std::vector<std::string>& incomeIds,
                                                    const engine::FinancialPlanPtr& plan,
                                                    const engine::UserAccountContext* household,
                                                    const std::string& userId);

// Some income, expense or automatic investment starts or ends at a household member's
// retirement, counting the orphaned ids the household can take over.
bool planHasHouseholdRetirementLink(const engine::FinancialPlanPtr& plan, const engine::UserAccountContext* household);

}  // namespace kestrova::app
