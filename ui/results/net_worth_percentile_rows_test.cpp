/*
 * Checks the rows built from a small result and the message the panel shows when there are no
 * percentiles. The first test covers order, labels, depletion and both display modes; the second
 * goes through the panel, since the message is a label there and not a row.
 */
#include "ui/results/net_worth_percentile_rows.h"

#include <gtest/gtest.h>

#include <QLabel>

#include "ui/results/net_worth_percentiles_panel.h"

namespace kestrova::ui {
namespace {

engine::SimulationResult resultWithPercentiles() {
  engine::SimulationResult result{.scenario = engine::SimulationScenario(), .runDate = engine::DateTime::utc(2030)};
  result.metrics.totalRuns = 5;
  // The keys are given out of order, so the expected order can't simply be that of insertion.
  for (const auto& [key, value] : std::vector<std::pair<std::string, double>>{
           {"10", 0}, {"50", 800'000}, {"90", 2'500'000.4}, {"25", 300'000}, {"75", 1'200'000}}) {
    result.metrics.finalNetWorthInflationAdjustedPercentiles.insertOrAssign(key, value);
    // Twice the inflation-adjusted value, so the amount shows which of the two sets was read.
    result.metrics.finalNetWorthPercentiles.insertOrAssign(key, value * 2);
  }
  return result;
}

engine::SimulationRunResult ranOutIn(int64_t year) {
  engine::SimulationRunResult run;
  run.terminationReason = "insufficient_funds";
  run.terminationEventTime = engine::DateTime::utc(year, 6, 1);
  return run;
}

TEST(NetWorthPercentileRows, HighestFirstWithTheirLabelsAndTheYearARunRanOut) {
  // Only the run at 10 ran out. The one at 50 has no termination, and 25, 75 and 90 have no run,
  // so these four show amounts.
  const std::map<int, engine::SimulationRunResult> runs{{10, ranOutIn(2051)}, {50, engine::SimulationRunResult{}}};
  const auto rows = netWorthPercentileRows(resultWithPercentiles(), runs, app::MoneyDisplayMode::todayMoney);
  EXPECT_EQ(rows, (std::vector<NetWorthPercentileRow>{{"Top 10%", "$2,500,000"},
                                                      {"Top 25%", "$1,200,000"},
                                                      {"Median", "$800,000"},
                                                      {"Bottom 25%", "$300,000"},
                                                      {"Bottom 10%", "depleted 2051"}}));
  const auto future = netWorthPercentileRows(resultWithPercentiles(), runs, app::MoneyDisplayMode::futureMoney);
  // Row 2 is the median: 800,000 * 2.
  EXPECT_EQ(future[2].netWorth, "$1,600,000");
}

TEST(NetWorthPercentileRows, WithoutFinalPercentilesThePanelSaysSo) {
  NetWorthPercentilesPanel panel;
  auto empty = std::make_shared<const engine::SimulationResult>(
      engine::SimulationResult{.scenario = engine::SimulationScenario(), .runDate = engine::DateTime::utc(2030)});
  panel.setInput(empty, app::MoneyDisplayMode::todayMoney);
  EXPECT_TRUE(panel.rows().empty());
  bool told = false;
  // isHidden is asked because the panel is never shown here, and isVisible would be false for its
  // labels in any case.
  for (const QLabel* label : panel.findChildren<QLabel*>()) {
    told = told || (label->text() == "No percentile data available." && !label->isHidden());
  }
  EXPECT_TRUE(told);
}

}  // namespace
}  // namespace kestrova::ui
