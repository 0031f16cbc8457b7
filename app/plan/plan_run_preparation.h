#pragma once

#include "engine/plan/financial_plan.h"
#include "engine/state/current_financial_state.h"
#include "engine/state/user_account_context.h"

namespace kestrova::app {

// The plan an engine run gets: its account references repaired against the state, then its
// user references recovered against the household, clearing what cannot be paired. The stored
// plan is not changed; the very same plan comes back when nothing needed repair.
engine::FinancialPlanPtr preparePlanForRun(const engine::FinancialPlanPtr& plan,
                                           const engine::CurrentFinancialState& state,
                                           const engine::UserAccountContext* household);

}  // namespace kestrova::app
