/*
 * Words the days a plan covers, taken from the plan's start and resolved end until a run has
 * yearly periods, and from the first and last of those periods afterwards.
 */
#include "ui/text/plan_date_range.h"

#include <chrono>

#include "app/shaping/formatting.h"
#include "engine/plan/anchor_resolution.h"

namespace kestrova::ui {

std::string planDateRangeText(const engine::FinancialPlan& plan, const engine::UserAccountContext* household) {
  return app::formatDateRange(plan.startDate, engine::resolvePlanRuntimeEndDate(plan, household));
}

std::string projectionRangeText(const engine::FinancialPlan& plan, const engine::UserAccountContext* household,
                                const engine::PlanProjectionRun* projection) {
  // Null is tested before the summaries are read, and front() and back() below need at least one
  // period.
  if (!projection || projection->summaries.empty()) return planDateRangeText(plan, household);
  // A period ends at the midnight that starts the next one.
  const engine::DateTime lastCovered = projection->summaries.back().period.end.subtract(std::chrono::microseconds(1));
  // A last period ending on 2078-01-01 gives 2077-12-31 here.
  return app::formatDateRange(projection->summaries.front().period.start, lastCovered);
}

}  // namespace kestrova::ui
