/*
 * Checks that the plan range, the projection range and the projection verdict name the same end.
 * One plan and one household are combined in a table with runs of different lengths, and both
 * range texts are asked for in each case, so a change that moves one end away from the other shows
 * up.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/runner/loop/runner_test_support.h"
#include "ui/text/plan_date_range.h"
#include "ui/text/projection_verdict.h"

namespace kestrova::ui {
namespace {

using engine::DateTime;

// Three different ends: the stored window closes in 2065, the household's longevity (born 1985,
// to 92) carries a run to the end of 2077, and the run's last yearly period ends on 2078-01-01.
engine::FinancialPlan plan() {
  // The user id matches the household's user below, which joins the longevity age to the birth
  // year: 1985 + 92 = 2077.
  return engine::testing::planOf(2026, 2065, {{"milestones", {{"users", {{{"userId", "u1"}, {"longevityAge", 92}}}}}}});
}

const engine::UserAccountContext household{.users = {{.id = "u1", .name = "Sam", .birthYear = 1985, .birthMonth = 3}},
                                           .primaryUserId = "u1"};

engine::PlanProjectionRun runOfYears(int64_t firstYear, int64_t lastYear) {
  // The end date stays in 2077 whatever the last year is, so a run that stops early differs from a
  // full one in its summaries alone.
  engine::PlanProjectionRun run{.baseSnapshot = engine::FinancialSnapshot{.date = DateTime::utc(firstYear)},
                                .startDate = DateTime::utc(firstYear, 1, 1),
                                .endDate = DateTime::utc(2077, 12, 31),
                                .runDate = DateTime::utc(firstYear, 1, 1)};
  // With a last year before the first the loop adds nothing; runOfYears(2026, 2025) is how the run
  // without periods is made.
  for (int64_t year = firstYear; year <= lastYear; ++year) {
    run.summaries.push_back(
        engine::ProjectionPeriodSummary{.period = engine::Period(DateTime::utc(year, 1, 1), engine::TimeSpan::year())});
  }
  return run;
}

TEST(PlanDateRangeTest, TextsNameTheLastDayARunCovers) {
  const engine::PlanProjectionRun whole = runOfYears(2026, 2077);
  const engine::PlanProjectionRun stopped = runOfYears(2026, 2057);
  const engine::PlanProjectionRun none = runOfYears(2026, 2025);
  struct Case {
    const char* name;
    const engine::UserAccountContext* household;
    const engine::PlanProjectionRun* projection;
    std::string planRange;
    std::string projectionRange;
  };
  // In the early stop the two ranges part on purpose: the plan's still ends in 2077, the
  // projection's with its last period in 2057.
  const std::vector<Case> cases = {
      {"no household: the stored window", nullptr, nullptr, "2026-01-01 - 2065-12-31", "2026-01-01 - 2065-12-31"},
      {"longevity horizon before a run", &household, nullptr, "2026-01-01 - 2077-12-31", "2026-01-01 - 2077-12-31"},
      {"a run to the horizon", &household, &whole, "2026-01-01 - 2077-12-31", "2026-01-01 - 2077-12-31"},
      {"a run that stopped early", &household, &stopped, "2026-01-01 - 2077-12-31", "2026-01-01 - 2057-12-31"},
      {"a run without years", &household, &none, "2026-01-01 - 2077-12-31", "2026-01-01 - 2077-12-31"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(planDateRangeText(plan(), c.household), c.planRange);
    EXPECT_EQ(projectionRangeText(plan(), c.household, c.projection), c.projectionRange);
  }
  // The verdict names the same year.
  EXPECT_EQ(projectionVerdictFor(std::nullopt, whole).headline, "Money lasts through 2077 on this fixed-return path.");
}

}  // namespace
}  // namespace kestrova::ui
