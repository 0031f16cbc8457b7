/*
 * Checks the chart's numbers without any widget: fractional years, the two-point line of a run
 * that stopped early, scaling to thousands, axis ranges and the missing-AGI case. The tests build
 * small summaries with yearOf, or a bare run with runFrom2026, and pass pointers to them, so those
 * locals must outlive the call under test.
 */
#include "ui/charts/projection_chart_data.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrova::ui {
namespace {

using app::MoneyDisplayMode;
using engine::DateTime;
using C = app::ProjectionColumn;

// Covers one year from 1 January with a single owner's net worth. Federal AGI stays unset, which
// the AGI test depends on.
engine::ProjectionPeriodSummary yearOf(int64_t year, double netWorth) {
  engine::ProjectionPeriodSummary summary{.period =
                                              engine::Period(DateTime::utc(year, 1, 1), engine::TimeSpan::year())};
  summary.networthByOwner = {{"u1", netWorth}};
  return summary;
}

// Status and stop date are left for the test to set; without them the run does not count as
// stopped.
engine::PlanProjectionRun runFrom2026() {
  return {.baseSnapshot = engine::FinancialSnapshot{.date = DateTime::utc(2026)},
          .startDate = DateTime::utc(2026, 1, 1),
          .endDate = DateTime::utc(2060, 12, 31),
          .runDate = DateTime::utc(2026, 1, 1)};
}

TEST(ProjectionChartDataTest, DecimalYearIsTheElapsedShareOfItsYear) {
  EXPECT_EQ(decimalYear(DateTime::utc(2026, 1, 1)), 2026.0);
  // 2 July 2025 at noon: 182.5 of 365 days.
  EXPECT_DOUBLE_EQ(decimalYear(DateTime::utc(2025, 7, 2, 12)), 2025.5);
  // 2024 has 366 days: 1 July is day 182.
  EXPECT_DOUBLE_EQ(decimalYear(DateTime::utc(2024, 7, 1)), 2024 + 182.0 / 366.0);
}

TEST(ProjectionChartDataTest, ARunStoppedBeforeItsFirstYearDrawsStartAndStop) {
  auto run = runFrom2026();
  run.status = engine::PlanProjectionStatus::outOfFunds;
  // Noon on 2 July is 182.5 days into a 365-day year, hence the expected x of 2026.5.
  run.stoppedAt = DateTime::utc(2026, 7, 2, 12);
  const std::vector<engine::ProjectionPeriodSummary> none;
  const ProjectionChartRun current{.summaries = &none, .run = &run, .startingNetWorth = 40'000};
  const auto data = projectionChartData(current, std::nullopt, MoneyDisplayMode::todayMoney, C::netWorth, 2026, {});
  ASSERT_EQ(data.current.size(), 2u);
  EXPECT_EQ(data.current[0], QPointF(2026.0, 40.0));
  EXPECT_EQ(data.current[1], QPointF(2026.5, 0.0));
  // The same run charted by another column draws nothing.
  EXPECT_TRUE(
      projectionChartData(current, std::nullopt, MoneyDisplayMode::todayMoney, C::expenses, 2026, {}).drawsNothing());
}

// An index of 2 halves 200,000 in today's money, giving 100 thousand. The axis is stretched from
// 2031 to 2040 by the last year, so the 2035 event is kept and the 2045 one dropped.
TEST(ProjectionChartDataTest, MoneyIsInThousandsOfDisplayDollarsAndTheRangeHasRoom) {
  auto later = yearOf(2031, 200'000);
  later.relativeInflationIndex = 2;
  const std::vector<engine::ProjectionPeriodSummary> summaries = {yearOf(2030, -50'000), later};
  const std::vector<engine::ProjectionPeriodSummary> saved = {yearOf(2030, 10'000)};
  const auto data = projectionChartData({.summaries = &summaries}, ProjectionChartRun{.summaries = &saved},
                                        MoneyDisplayMode::todayMoney, C::netWorth, 2040,
                                        {{.year = 2035, .label = "Retires"}, {.year = 2045, .label = "Claims"}});
  EXPECT_EQ(data.current, (std::vector<QPointF>{{2030, -50}, {2031, 100}}));
  EXPECT_EQ(data.baselineByYear, (std::map<int64_t, double>{{2030, 10}}));
  EXPECT_EQ(data.x, (ChartRange{2030, 2040}));
  // The extremes over both runs are -50 and 100, and each bound lies 15% further from zero: -57.5
  // and 115.
  EXPECT_DOUBLE_EQ(data.y.min, -57.5);
  EXPECT_DOUBLE_EQ(data.y.max, 115);
  ASSERT_EQ(data.events.size(), 1u);
  EXPECT_EQ(data.events[0].label, "Retires");
}

TEST(ProjectionChartDataTest, AgiWithoutAnyValueGivesWayToTheNotice) {
  const std::vector<engine::ProjectionPeriodSummary> summaries = {yearOf(2030, 1), yearOf(2031, 1)};
  const auto data = projectionChartData({.summaries = &summaries}, std::nullopt, MoneyDisplayMode::futureMoney, C::agi,
                                        std::nullopt, {});
  EXPECT_TRUE(data.agiUnavailable);
  auto withAgi = summaries;
  // Zero is a value, unlike an empty optional, so one such year brings the chart back.
  withAgi[1].federalAgi = 0;
  EXPECT_FALSE(projectionChartData({.summaries = &withAgi}, std::nullopt, MoneyDisplayMode::futureMoney, C::agi,
                                   std::nullopt, {})
                   .agiUnavailable);
  const auto rates = projectionChartData({.summaries = &summaries}, std::nullopt, MoneyDisplayMode::futureMoney,
                                         C::inflationRate, std::nullopt, {});
  EXPECT_TRUE(rates.percent);
  // The axis keeps a height of 1 here, so there is a span to scale the line by.
  EXPECT_EQ(rates.y, (ChartRange{0, 1}));
}

}  // namespace
}  // namespace kestrova::ui
