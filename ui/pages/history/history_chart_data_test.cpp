#include "ui/pages/history/history_chart_data.h"

#include <gtest/gtest.h>

namespace kestrova::ui {
namespace {

using app::HistoryOverlayPoint;
using app::NetWorthHistoryPoint;

std::vector<QString> axisLabels(const HistoryChartData& data) {
  std::vector<QString> labels;
  for (double tick : data.bottomTicks) labels.push_back(historyAxisDate(data.firstDay, tick, data.x.max));
  return labels;
}

TEST(HistoryChartDataTest, OneRecordedDayIsADotOnAThirtyDayRangeLabelledEveryFiveDays) {
  const HistoryChartData data = historyChartData({.history = {{"2026-01-28", 250'000}}});
  EXPECT_EQ(data.recorded, (std::vector<QPointF>{{0, 250}}));
  EXPECT_EQ(data.x, (ChartRange{0, 30}));
  EXPECT_EQ(data.labelInterval, 5);
  EXPECT_EQ(axisLabels(data), (std::vector<QString>{"01-28", "02-02", "02-07", "02-12", "02-17", "02-22", "02-27"}));
  EXPECT_FALSE(data.overlay());
}

TEST(HistoryChartDataTest, TwoYearsAreLabelledByMonthEverySixthOfTheRange) {
  // 2025-01-01 to 2026-12-31: 729 days, labels every round(121.5) = 122 days, and the last day.
  const HistoryChartData data =
      historyChartData({.history = {{"2025-01-01", 100'000}, {"2025-07-04", 120'000}, {"2026-12-31", 150'000}}});
  EXPECT_EQ(data.x, (ChartRange{0, 729}));
  EXPECT_EQ(data.labelInterval, 122);
  EXPECT_EQ(data.bottomTicks, (std::vector<double>{0, 122, 244, 366, 488, 610, 729}));
  EXPECT_EQ(axisLabels(data),
            (std::vector<QString>{"2025-01", "2025-05", "2025-09", "2026-01", "2026-05", "2026-09", "2026-12"}));
  EXPECT_EQ(data.recorded[1].x(), 184);
}

TEST(HistoryChartDataTest, LabelIntervalsStepAtTheirBounds) {
  const std::vector<std::pair<double, double>> cases = {{30, 5},   {31, 15},  {90, 15}, {91, 60},
                                                        {365, 60}, {366, 61}, {369, 62}};
  for (const auto& [end, interval] : cases) EXPECT_EQ(historyLabelInterval(end), interval) << end;
}

TEST(HistoryChartDataTest, RangesCoverTheOverlayTheHorizonAndNegativeValues) {
  // Only losses: the top stays at $1K, the bottom 15 % below the lowest.
  const HistoryChartData losses = historyChartData({.history = {{"2026-01-01", -20'000}, {"2026-01-05", -40'000}}});
  EXPECT_EQ(losses.y.max, 1);
  EXPECT_DOUBLE_EQ(losses.y.min, -46);

  // A 20-year horizon runs past a short history; the projection counts in the vertical range.
  const HistoryChartData ahead = historyChartData({.history = {{"2026-01-01", 100'000}, {"2026-02-01", 110'000}},
                                                   .projected = {{0, 100'000}, {7305, 400'000}},
                                                   .horizonDayOffset = 7305});
  EXPECT_EQ(ahead.x.max, 7305);
  EXPECT_DOUBLE_EQ(ahead.y.max, 460);
  EXPECT_TRUE(ahead.overlay());

  // A single projected point draws no overlay and leaves the range alone.
  const HistoryChartData lone = historyChartData({.history = {{"2026-01-01", 100'000}}, .projected = {{0, 900'000}}});
  EXPECT_FALSE(lone.overlay());
  EXPECT_DOUBLE_EQ(lone.y.max, 115);
}

TEST(HistoryChartDataTest, PlotsTheOverlaysRecordedValuesOnlyWhenThereIsOneForEveryDay) {
  const std::vector<NetWorthHistoryPoint> history = {{"2026-01-01", 100'000}, {"2026-01-11", 200'000}};
  EXPECT_EQ(historyChartData({.history = history, .actual = {{0, 90'000}, {10, 180'000}}}).recorded,
            (std::vector<QPointF>{{0, 90}, {10, 180}}));
  EXPECT_EQ(historyChartData({.history = history, .actual = {{0, 90'000}}}).recorded,
            (std::vector<QPointF>{{0, 100}, {10, 200}}));
}

TEST(HistoryChartDataTest, DaysAreCalendarDays) {
  // Across the spring and autumn clock changes in the US: whole days still.
  const HistoryChartData data =
      historyChartData({.history = {{"2026-03-07", 1}, {"2026-03-09", 1}, {"2026-11-02", 1}}});
  EXPECT_EQ(data.recorded[1].x(), 2);
  EXPECT_EQ(data.recorded[2].x(), 240);
}

TEST(HistoryChartDataTest, TooltipsSayWhatEachLineHoldsAtTheTouchedDay) {
  const engine::UserProfile sam{.id = "u1", .name = "Sam", .birthYear = 1970, .birthMonth = 3};
  const HistoryChartInput overlaid{.history = {{"2026-01-01", 100'000}, {"2026-01-21", 130'000}},
                                   .projected = {{0, 100'000}, {40, 140'000}},
                                   .planName = "Base",
                                   .primaryUser = sam};
  const HistoryChartData data = historyChartData(overlaid);
  EXPECT_EQ(historyTooltipLines(data, overlaid, 20),
            (QStringList{"2026-01-21", "Age 56", "Actual $130.0K", "Base $120.0K", "Δ +$10.0K"}));
  // On the dashed line past the last recorded day.
  EXPECT_EQ(historyTooltipLines(data, overlaid, 40), (QStringList{"2026-02-10", "Age 56", "Base $140.0K"}));
  // Level with the plan: no difference line.
  HistoryChartInput level = overlaid;
  level.history[1].netWorth = 120'000.4;
  EXPECT_EQ(historyTooltipLines(historyChartData(level), level, 20),
            (QStringList{"2026-01-21", "Age 56", "Actual $120.0K", "Base $120.0K"}));
  // Without the overlay and the household: the date and the recorded value alone.
  const HistoryChartInput alone{.history = overlaid.history};
  EXPECT_EQ(historyTooltipLines(historyChartData(alone), alone, 0), (QStringList{"2026-01-01", "$100.0K"}));
}

}  // namespace
}  // namespace kestrova::ui
