/*
 * Checks the chips built from hand-made yearly summaries: the two money modes, the differences
 * against a saved plan, and the notes. yearOf gives a year one owner's net worth and an inflation
 * index. The chips are read by position, so a new order in projectionInsightChips breaks these
 * tests.
 */
#include "ui/results/projection_insights.h"

#include <gtest/gtest.h>

namespace kestrova::ui {
namespace {

using app::MoneyDisplayMode;
using engine::DateTime;

engine::ProjectionPeriodSummary yearOf(int64_t year, double netWorth, double index = 1) {
  engine::ProjectionPeriodSummary summary{.period =
                                              engine::Period(DateTime::utc(year, 1, 1), engine::TimeSpan::year())};
  summary.networthByOwner = {{"u1", netWorth}};
  summary.relativeInflationIndex = index;
  return summary;
}

TEST(ProjectionInsightsTest, EndingNetWorthFollowsTheDisplayMode) {
  const ProjectionInsightSide draft{.summaries = {yearOf(2030, 1'000'000), yearOf(2060, 3'000'000, 2.0)}};
  // Today's money divides by the year's index: 3,000,000 / 2.0 = 1,500,000.
  EXPECT_EQ(projectionInsightChips(draft, std::nullopt, MoneyDisplayMode::todayMoney).at(0),
            (ProjectionInsightChip{"Ending net worth", "$1.50M", std::nullopt, std::nullopt}));
  const auto future = projectionInsightChips(draft, std::nullopt, MoneyDisplayMode::futureMoney);
  EXPECT_EQ(future.at(0).value, "$3.00M");
  EXPECT_EQ(future.at(1), (ProjectionInsightChip{"Net worth change", "$2.00M", std::nullopt, std::nullopt}));
  // Without a legacy value or a baseline, only ending, change and lowest year remain.
  EXPECT_EQ(future.size(), 3u);
}

TEST(ProjectionInsightsTest, ComparesWithTheSavedPlan) {
  const ProjectionInsightSide draft{
      .summaries = {yearOf(2030, 500'000), yearOf(2031, 400'000), yearOf(2032, 400'000), yearOf(2033, 1'234'567)},
      .ranOut = true,
      .stoppedAt = DateTime::utc(2041, 3, 1),
      .legacyValue = 900'000};
  const ProjectionInsightSide saved{
      .summaries = {yearOf(2030, 500'000), yearOf(2031, 400'000), yearOf(2033, 1'200'000)}, .legacyValue = 900'000.4};
  const auto chips = projectionInsightChips(draft, saved, MoneyDisplayMode::futureMoney);
  ASSERT_EQ(chips.size(), 5u);
  // 1,234,567 - 1,200,000 = 34,567, which rounds to $35K.
  EXPECT_EQ(chips[0], (ProjectionInsightChip{"Ending net worth", "$1.23M", "+$35K", std::nullopt}));
  // A difference of 0.4 reads as no change.
  EXPECT_EQ(chips[1], (ProjectionInsightChip{"Legacy value", "$900K", std::nullopt, std::nullopt}));
  // The draft grows by 734,567 and the saved plan by 700,000, so the difference is 34,567 again.
  EXPECT_EQ(chips[2], (ProjectionInsightChip{"Net worth change", "$735K", "+$35K", std::nullopt}));
  // The earlier of two equally low years; the same as the saved plan's, so no note.
  EXPECT_EQ(chips[3], (ProjectionInsightChip{"Lowest net worth year", "2031 ($400K)", std::nullopt, std::nullopt}));
  // The year comes from stoppedAt, not from the last summary, which is 2033.
  EXPECT_EQ(chips[4], (ProjectionInsightChip{"Status", "Runs out in 2041 on this fixed-return path", std::nullopt,
                                             "was: lasts the full horizon"}));

  const ProjectionInsightSide lowerSaved{.summaries = {yearOf(2030, 300'000), yearOf(2031, 900'000)}, .ranOut = true};
  const auto noted = projectionInsightChips(draft, lowerSaved, MoneyDisplayMode::futureMoney);
  EXPECT_EQ(noted[3].note, "was 2030 ($300K)");
  // Both sides run out, so there is no status chip; the draft's legacy value still has its own.
  EXPECT_EQ(noted.size(), 4u);
}

}  // namespace
}  // namespace kestrova::ui
