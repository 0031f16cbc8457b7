#pragma once

#include <string>

#include "engine/plan/financial_plan.h"
#include "engine/results/plan_projection_run.h"
#include "engine/state/user_account_context.h"

// The years a plan covers, as its texts name them. A plan stores a window, but a run ends where
// the household's longevity puts it when the plan has milestones, and a run's yearly periods end
// exclusively, on the first day of the next year. Every text names the last day covered, so that
// the plan list, the range of a projection and its verdict's year agree.
namespace kestrova::ui {

// The plan's start to the last day a run of it covers; the stored end without a household.
std::string planDateRangeText(const engine::FinancialPlan& plan, const engine::UserAccountContext* household);

// The projection's first period's start to the last day of its last period; the plan's range
// without a projection (null) or without periods.
std::string projectionRangeText(const engine::FinancialPlan& plan, const engine::UserAccountContext* household,
                                const engine::PlanProjectionRun* projection);

}  // namespace kestrova::ui
