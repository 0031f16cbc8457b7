/*
 * Checks how recorded net worths and a yearly projection are laid on one day axis, cut at a
 * horizon, converted to the display money and summed up in a verdict and a caption. The tests
 * share one history and mostly one rising projection, so the same offsets recur: 0, 182 and 366
 * for the records, 366, 731 and 1096 for the period ends. The anchor shapes the verdict: from the
 * first snapshot it sets actual against projected, from the latest it looks ahead to the horizon.
 * The last tests call the helpers for the retirement day and for interpolation directly.
 */
#include "app/shaping/history_overlay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrova::app {
namespace {

using engine::DateTime;
using A = HistoryOverlayAnchor;
using H = HistoryOverlayHorizon;

// Recorded on 2024-01-01 (day 0), 2024-07-01 (day 182) and 2025-01-01 (day 366).
const std::vector<HistoryActualPoint> history{
    {DateTime::utc(2024, 1, 1), 100'000}, {DateTime::utc(2024, 7, 1), 120'000}, {DateTime::utc(2025, 1, 1), 150'000}};
// Falls 151 days after the last record and inside the second projected year, so a horizon of today
// lies between two period ends and its value has to be interpolated.
const DateTime juneFirst2025 = DateTime::utc(2025, 6, 1);  // day 517

// Yearly periods from 2024: they end on days 366, 731 and 1096.
engine::PlanProjectionRun projection(std::vector<double> netWorths, std::vector<double> indices = {1, 1, 1}) {
  // Both lists are read with the same i, so indices needs at least as many entries as netWorths;
  // the default fits three years. An index of 1 makes today's and future money equal.
  engine::PlanProjectionRun run{.baseSnapshot = engine::FinancialSnapshot{.date = DateTime::utc(2024)},
                                .startDate = DateTime::utc(2024),
                                .endDate = DateTime::utc(2027),
                                .runDate = DateTime::utc(2024)};
  for (size_t i = 0; i < netWorths.size(); ++i) {
    // Each figure belongs to the end of its period: the first net worth, for 2024, is expected on
    // day 366 and not on day 0.
    run.summaries.push_back(
        {.period = engine::Period(DateTime::utc(2024 + static_cast<int64_t>(i)), engine::TimeSpan::year()),
         .networthByOwner = {{"shared", netWorths[i]}},
         .relativeInflationIndex = indices[i]});
  }
  return run;
}

const engine::PlanProjectionRun rising = projection({130'000, 160'000, 190'000});

// Plain pairs let a failed comparison print the offsets and amounts in readable form.
std::vector<std::pair<int64_t, double>> pointsOf(const std::vector<HistoryOverlayPoint>& points) {
  std::vector<std::pair<int64_t, double>> pairs;
  for (const auto& point : points) pairs.emplace_back(point.dayOffset, point.netWorth);
  return pairs;
}

TEST(HistoryOverlayTest, FromTheFirstDayTheProjectionIsCutAtTheHorizonOnItsStraightLineAndJudgedOnTheLastDay) {
  const auto overlay = buildHistoryOverlay(history, A::firstSnapshot, MoneyDisplayMode::futureMoney, H::now,
                                           "Retire at 60", &rising, juneFirst2025);

  // The horizon is today's own offset, 366 + 151 = 517, although the last record is on day 366.
  EXPECT_EQ(overlay.horizonDayOffset, 517);
  ASSERT_EQ(overlay.projected.size(), 3u);
  EXPECT_EQ(pointsOf({overlay.projected[0], overlay.projected[1]}),
            (std::vector<std::pair<int64_t, double>>{{0, 100'000}, {366, 130'000}}));
  EXPECT_EQ(overlay.projected[2].dayOffset, 517);
  // 151 of the 365 days from day 366 to day 731, on the way from 130,000 to 160,000.
  EXPECT_DOUBLE_EQ(overlay.projected[2].netWorth, 130'000 + 30'000.0 * 151 / 365);
  EXPECT_EQ(pointsOf(overlay.actual),
            (std::vector<std::pair<int64_t, double>>{{0, 100'000}, {182, 120'000}, {366, 150'000}}));
  // The verdict is taken on the last recorded day, not at the horizon: 150,000 - 130,000 = 20,000
  // ahead on day 366. The tone stays neutral even when the household is ahead.
  ASSERT_TRUE(overlay.verdict);
  EXPECT_EQ(overlay.verdict->headline, "You are $20K ahead of Retire at 60");
  EXPECT_EQ(overlay.verdict->detail, "$150K actual against $130K projected on 2025-01-01");
  EXPECT_EQ(overlay.verdict->tone, VerdictTone::neutral);
  EXPECT_EQ(
      overlay.caption,
      "Projected from your earliest recorded figures on 2024-01-01. Future money. The plan sets one figure a year, "
      "so days in between are drawn as a straight line.");
}

TEST(HistoryOverlayTest, FromTheLatestDayAHorizonBeyondThePlanStopsAtItsLastPeriod) {
  const auto overlay = buildHistoryOverlay(history, A::latestSnapshot, MoneyDisplayMode::futureMoney, H::twentyYears,
                                           "Retire at 60", &rising, juneFirst2025);

  // Twenty years from June 2025 is far past the plan, so the horizon falls back to the last period
  // end, 2027-01-01. The line starts at the recorded 150,000 on day 366, and the plan's own
  // 130,000 for that day does not appear.
  EXPECT_EQ(overlay.horizonDayOffset, 1096);
  EXPECT_EQ(pointsOf(overlay.projected),
            (std::vector<std::pair<int64_t, double>>{{366, 150'000}, {731, 160'000}, {1096, 190'000}}));
  ASSERT_TRUE(overlay.verdict);
  EXPECT_EQ(overlay.verdict->headline, "Retire at 60 expects $190K by 2027-01-01");
  EXPECT_EQ(overlay.verdict->detail, "+$40K against where you are today");
  EXPECT_EQ(overlay.caption,
            "Projected from your latest recorded figures on 2025-01-01. Future money. The plan sets one figure a year, "
            "so days in between are drawn as a straight line.");
}

TEST(HistoryOverlayTest, InTodaysMoneyValuesAreDividedByTheInterpolatedInflationIndexUnlessItIsZero) {
  // The factor runs from 1 on the anchor day to 1.04 on day 366, so day 182 gets about 1.0199 and
  // 120,000 shows as about 117,660. The index of 0 in the third year would otherwise be a division
  // by zero.
  const auto inflated = projection({130'000, 160'000, 190'000}, {1.04, 1.08, 0});
  const auto overlay = buildHistoryOverlay(history, A::firstSnapshot, MoneyDisplayMode::todayMoney, H::longevity,
                                           "Plan", &inflated, juneFirst2025);

  ASSERT_EQ(overlay.actual.size(), 3u);
  EXPECT_EQ(overlay.actual[0].netWorth, 100'000) << "the anchor day's factor is 1";
  EXPECT_DOUBLE_EQ(overlay.actual[1].netWorth, 120'000 / (1 + 0.04 * 182 / 366));
  EXPECT_DOUBLE_EQ(overlay.actual[2].netWorth, 150'000 / 1.04);
  ASSERT_EQ(overlay.projected.size(), 4u);
  EXPECT_DOUBLE_EQ(overlay.projected[1].netWorth, 130'000 / 1.04);
  EXPECT_DOUBLE_EQ(overlay.projected[2].netWorth, 160'000 / 1.08);
  EXPECT_EQ(overlay.projected[3].netWorth, 190'000) << "an index of 0 leaves the value as it is";
  EXPECT_EQ(overlay.horizonDayOffset, 1096);
}

// A line needs a projection and a horizon after the anchor day. Without them both series stay
// empty, even the recorded one, and the horizon offset is that of the last recorded day, or 0
// without history. In the first case 15:00 on the recorded day still counts as day 0.
TEST(HistoryOverlayTest, WithoutARangeToCompareTheOverlayHasNoPoints) {
  const struct {
    const char* label;
    std::vector<HistoryActualPoint> points;
    HistoryOverlayAnchor anchor;
    HistoryOverlayHorizon horizon;
    const engine::PlanProjectionRun* projection;
    DateTime now;
    int64_t expectedHorizon;
  } cases[] = {
      {"one day, horizon today", {history[0]}, A::firstSnapshot, H::now, &rising, DateTime::utc(2024, 1, 1, 15), 0},
      {"no retirement year, latest anchor", history, A::latestSnapshot, H::retirement, &rising, juneFirst2025, 366},
      {"no projection", history, A::firstSnapshot, H::longevity, nullptr, juneFirst2025, 366},
      {"no history", {}, A::firstSnapshot, H::now, &rising, juneFirst2025, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto overlay =
        buildHistoryOverlay(c.points, c.anchor, MoneyDisplayMode::futureMoney, c.horizon, "Plan", c.projection, c.now);
    EXPECT_TRUE(overlay.projected.empty());
    EXPECT_TRUE(overlay.actual.empty());
    EXPECT_EQ(overlay.horizonDayOffset, c.expectedHorizon);
    EXPECT_FALSE(overlay.verdict);
    EXPECT_FALSE(overlay.caption);
  }
}

TEST(HistoryOverlayTest, ADifferenceThatReadsAsZeroIsLevel) {
  std::vector<HistoryActualPoint> points = history;
  // 40 cents above the projected 130,000 would read as $0, so the wording is chosen by the amount
  // as shown and not by exact equality.
  points.back().netWorth = 130'000.4;
  const auto first = buildHistoryOverlay(points, A::firstSnapshot, MoneyDisplayMode::futureMoney, H::now,
                                         "Retire at 60", &rising, juneFirst2025);
  ASSERT_TRUE(first.verdict);
  EXPECT_EQ(first.verdict->headline, "You are level with Retire at 60");

  const auto flat = projection({150'000, 150'000, 150'000});
  const auto latest = buildHistoryOverlay(history, A::latestSnapshot, MoneyDisplayMode::futureMoney, H::fiveYears,
                                          "Retire at 60", &flat, juneFirst2025);
  ASSERT_TRUE(latest.verdict);
  EXPECT_EQ(latest.verdict->detail, "Level with where you are today");
}

TEST(HistoryOverlayTest, TheRetirementHorizonIsTheYearAfterTheLatestRetirement) {
  engine::FinancialPlan plan =
      engine::FinancialPlan::empty("p1", "Retire at 60", DateTime::utc(2024), DateTime::utc(2060, 12, 31));
  // The user "gone" is not in the household, so 2050 is passed over and 2042 is the latest year,
  // which gives 1 January 2043.
  plan.milestones.users = {{.userId = "u1", .retirementYear = 2040},
                           {.userId = "u2", .retirementYear = 2042},
                           {.userId = "gone", .retirementYear = 2050}};
  const std::vector<engine::UserProfile> household{{.id = "u1"}, {.id = "u2"}};

  EXPECT_EQ(planRetirementDay(&plan, household), DateTime::utc(2043, 1, 1));
  EXPECT_EQ(planRetirementDay(&plan, {{.id = "u3"}}), std::nullopt);
  EXPECT_EQ(planRetirementDay(nullptr, household), std::nullopt);

  // Retirement on 2026-01-01 is day 731.
  const auto overlay = buildHistoryOverlay(history, A::firstSnapshot, MoneyDisplayMode::futureMoney, H::retirement,
                                           "Plan", &rising, juneFirst2025, DateTime::utc(2026, 1, 1));
  EXPECT_EQ(overlay.horizonDayOffset, 731);
}

// Day 15 is halfway from 200 down to 50, so 125. Both end points belong to the range, half a day
// beyond either gives none, and a single point gives none even on its own day.
TEST(HistoryOverlayTest, TheProjectedValueOfADayLiesOnTheLineBetweenItsNeighbours) {
  const std::vector<HistoryOverlayPoint> points = {{0, 100}, {10, 200}, {20, 50}};
  EXPECT_EQ(projectedNetWorthAt(points, 5), 150);
  EXPECT_EQ(projectedNetWorthAt(points, 10), 200);
  EXPECT_EQ(projectedNetWorthAt(points, 15), 125);
  EXPECT_EQ(projectedNetWorthAt(points, 20), 50);
  EXPECT_EQ(projectedNetWorthAt(points, -0.5), std::nullopt);
  EXPECT_EQ(projectedNetWorthAt(points, 20.5), std::nullopt);
  EXPECT_EQ(projectedNetWorthAt({{3, 100}}, 3), std::nullopt);
}

}  // namespace
}  // namespace kestrova::app
