#pragma once

#include <memory>

#include "engine/results/plan_projection_run.h"

// Projection runs made up for screens: what a view shows of a run, without running a plan.
namespace kestrova::ui::testing {

// `years` yearly summaries from 2026, the owner "u1" worth 100,000 more each year; with
// `ranOut`, the money runs out in June of the year after the last summary.
inline std::shared_ptr<const engine::PlanProjectionRun> projectionRunOf(int years, bool ranOut = false) {
  using engine::DateTime;
  auto run = std::make_shared<engine::PlanProjectionRun>(
      engine::PlanProjectionRun{.baseSnapshot = engine::FinancialSnapshot{.date = DateTime::utc(2026)},
                                .startDate = DateTime::utc(2026, 1, 1),
                                .endDate = DateTime::utc(2026 + years + 5, 12, 31),
                                .runDate = DateTime::utc(2026, 1, 1)});
  for (int i = 0; i < years; ++i) {
    engine::ProjectionPeriodSummary summary{
        .period = engine::Period(DateTime::utc(2026 + i, 1, 1), engine::TimeSpan::year())};
    summary.networthByOwner = {{"u1", 100'000.0 * (i + 1)}};
    run->summaries.push_back(std::move(summary));
  }
  if (ranOut) {
    run->status = engine::PlanProjectionStatus::outOfFunds;
    run->stoppedAt = DateTime::utc(2026 + years, 6, 1);
  }
  return run;
}

}  // namespace kestrova::ui::testing
