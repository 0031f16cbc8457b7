/*
 * Checks which percentiles become lines, how long each line runs, how the y range is padded and
 * what the tooltip says. Small helpers build consecutive years and constant values, so that
 * expected numbers can be worked out by hand.
 */
#include "ui/charts/percentile_chart_data.h"

#include <gtest/gtest.h>

namespace kestrova::ui {
namespace {

// Both ends are included, so 2030 to 2040 gives 11 years and a span of 10.
std::vector<int64_t> yearsFrom(int64_t first, int64_t last) {
  std::vector<int64_t> years;
  for (int64_t year = first; year <= last; ++year) years.push_back(year);
  return years;
}

// Every percentile p worth p thousand dollars in every year.
app::PercentileValues flatValues(const std::vector<int64_t>& years, const std::vector<int>& percentiles) {
  app::PercentileValues values;
  for (const int64_t year : years) {
    for (const int p : percentiles) values[year][p] = p * 1000.0;
  }
  return values;
}

std::vector<int> linePercentiles(const PercentileChartData& data) {
  std::vector<int> percentiles;
  for (const auto& line : data.lines) percentiles.push_back(line.percentile);
  return percentiles;
}

TEST(PercentileChartData, TheBandAndTheMedianFollowThePercentilesGiven) {
  struct Case {
    std::vector<int> percentiles;
    std::vector<int> lines;
    bool band;
    bool medianLegend;
  };
  // Lines are expected in drawing order, lower edge, upper edge, median, not in the order given.
  // The second case shows that 10 and 90 form no band, leaving the median alone.
  const std::vector<Case> cases{
      {{10, 25, 50, 75, 90}, {25, 75, 50}, true, true},
      {{10, 50, 90}, {50}, false, true},
      {{25, 75}, {25, 75}, true, false},
  };
  const auto years = yearsFrom(2030, 2040);
  for (const Case& c : cases) {
    const PercentileChartData data = percentileChartData(years, c.percentiles, flatValues(years, c.percentiles), {});
    EXPECT_EQ(linePercentiles(data), c.lines);
    EXPECT_EQ(data.band, c.band);
    EXPECT_EQ(data.medianLegend, c.medianLegend);
  }
  // The outer percentiles only widen the range: 90 thousand plus 5 % of 90.
  const PercentileChartData wide =
      percentileChartData(years, {10, 25, 50, 75, 90}, flatValues(years, {10, 25, 50, 75, 90}), {});
  EXPECT_DOUBLE_EQ(wide.y.max, 94.5);
  EXPECT_EQ(wide.y.min, 0);
}

TEST(PercentileChartData, ALineRunsFromItsFirstValueToItsFirstGap) {
  const auto years = yearsFrom(2045, 2055);
  app::PercentileValues values;
  for (const int64_t year : years) {
    // The 50th has values from 2045 to 2050 and the 25th from 2048 on. Without a 75th there is no
    // band, so the 25th gets no line even though it has values.
    if (year <= 2050) values[year][50] = 1000;
    if (year >= 2048) values[year][25] = 500;
  }
  values[2055][50] = 9000;  // after the gap: not drawn, though it counts for the range
  const PercentileChartData data = percentileChartData(years, {25, 50}, values, {});
  ASSERT_EQ(data.lines.size(), 1u);
  EXPECT_EQ(data.lines[0].points.front().x(), 2045);
  // The value put in at 2055 lies beyond the gap that starts in 2051, so the line still ends in
  // 2050.
  EXPECT_EQ(data.lines[0].points.back().x(), 2050);
  EXPECT_FALSE(data.band);
}

TEST(PercentileChartData, NegativeValuesOpenTheRangeBelowZero) {
  const auto years = yearsFrom(2030, 2031);
  app::PercentileValues values;
  values[2030][50] = -20'000;
  values[2031][50] = 1'000'000;
  const PercentileChartData data = percentileChartData(years, {50}, values, {});
  // S' = -20, L = 1000: top 1000 + 1020 × 0.05 = 1051, bottom -20 × 1.05 = -21.
  EXPECT_DOUBLE_EQ(data.y.max, 1051);
  EXPECT_DOUBLE_EQ(data.y.min, -21);
  // The span is a single year, which falls under the smallest interval.
  EXPECT_EQ(data.xLabelInterval, 2);
  // The values are still filled here; the missing years alone are enough for an empty result.
  EXPECT_TRUE(percentileChartData({}, {50}, values, {}).drawsNothing());
}

TEST(PercentileChartData, TheTooltipNamesTheYearTheAgeAndEachLine) {
  const auto years = yearsFrom(2030, 2060);
  const PercentileChartData data = percentileChartData(years, {25, 50, 75}, flatValues(years, {25, 50, 75}), {});
  const engine::UserProfile member{.id = "u1", .name = "Alex", .birthYear = 1975};
  // Lines follow the order of data.lines, so the median comes last. The 25th is stored as 25 and
  // shown as $25K after multiplying by 1000; the age is 2040 - 1975 = 65.
  EXPECT_EQ(percentileChartTooltip(data, 2040, member),
            (QStringList{"Year: 2040", "Alex age: 65", "Bottom 25%: $25K", "Top 25%: $75K", "Median: $50K"}));
  EXPECT_EQ(data.xLabelInterval, 5);  // 30 years
}

}  // namespace
}  // namespace kestrova::ui
