#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/plan/financial_plan.h"
#include "engine/state/current_financial_state.h"
#include "engine/state/user_account_context.h"

namespace kestrova::engine {

// The money the first full plan year leaves unspent without the target savings rules: income
// less taxes less expenses of a projection with those rules removed and early retirement
// withdrawals allowed without penalty. 0 when the projection fails or has no periods, so a
// savings question still runs.
double solverBaselineFreeCashFlow(const CurrentFinancialState& currentFinancialState,
                                  const std::vector<std::string>& targetRuleIds, const FinancialPlan& plan,
                                  const std::optional<std::string>& taxRulePackBaseDirectory,
                                  const std::optional<UserAccountContext>& userContext);

}  // namespace kestrova::engine
