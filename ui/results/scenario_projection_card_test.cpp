#include "ui/results/scenario_projection_card.h"

#include <gtest/gtest.h>

#include <QTest>

#include "app/state/core/state_test_support.h"
#include "ui/charts/projection_field_chart.h"
#include "ui/results/projection_run_test_support.h"
#include "ui/theme/theme_test_support.h"

namespace kestrova::ui {
namespace {

using app::testing::runQueuedTurns;

// Five runs whose final net worth (today's money) ranks them 1, 3, 0, 4, 2 from the lowest.
engine::SimulationResult fiveRuns() {
  engine::SimulationResult result{
      .resultId = "r1", .scenario = engine::SimulationScenario(), .runDate = engine::DateTime::utc(2030)};
  const std::vector<double> finals{300'000, 100'000, 500'000, 200'000, 400'000};
  for (size_t i = 0; i < finals.size(); ++i) {
    engine::SimulationRunResult run;
    run.runIndex = static_cast<int64_t>(i);
    run.success = true;
    run.finalNetWorth = finals[i] * 2;
    run.finalNetWorthInflationAdjusted = finals[i];
    result.runResults.push_back(run);
  }
  result.metrics.totalRuns = 5;
  return result;
}

class ScenarioCardTest : public app::testing::StateTest {
 protected:
  void SetUp() override {
    card = new ScenarioProjectionCard(
        *container, "p1", testing::defaultTheme(false),
        [this](engine::SimulationRunResult run) -> QCoro::Task<engine::SimulationRunResult> {
          loads.push_back(run.runIndex);
          run.summaries = engine::CompactPeriodSummaries(testing::projectionRunOf(3)->summaries);
          co_return run;
        },
        &window);
    window.show();
    setResult(fiveRuns());
  }

  void setResult(engine::SimulationResult result) {
    shown = std::make_shared<const engine::SimulationResult>(std::move(result));
    card->setResult(shown);
    runQueuedTurns();
  }
  // What the plan's simulation does with a loaded detail: publishes the result with it.
  void publishLoadedDetail() {
    engine::SimulationResult next = *shown;
    for (auto& run : next.runResults) {
      if (std::find(loads.begin(), loads.end(), run.runIndex) != loads.end()) {
        run.summaries = engine::CompactPeriodSummaries(testing::projectionRunOf(3)->summaries);
      }
    }
    setResult(std::move(next));
  }

  QWidget window;
  ScenarioProjectionCard* card = nullptr;
  app::SimulationResultPtr shown;
  std::vector<int64_t> loads;
};

TEST_F(ScenarioCardTest, EachBandShowsItsRankedRunAndEachRunLoadsOnce) {
  ASSERT_TRUE(card->selectedRun());
  EXPECT_EQ(card->selectedRun()->runIndex, 0);  // position 2 of 0..4
  // Future money, the settings' default: the nominal final net worth, twice today's.
  EXPECT_EQ(card->finalNetWorthText(), "Final net worth: $600,000");
  EXPECT_EQ(loads, (std::vector<int64_t>{0}));
  EXPECT_EQ(card->statusText(), "Loading year-by-year detail...");
  publishLoadedDetail();
  EXPECT_TRUE(card->chart()->isVisibleTo(card));
  EXPECT_EQ(card->statusText(), "");

  card->selectPercentile(90);  // 0.9 × 4 = 3.6: position 4
  runQueuedTurns();
  EXPECT_EQ(card->selectedRun()->runIndex, 2);
  EXPECT_EQ(card->statusText(), "Loading selected detail; keeping the current table visible...");
  card->selectPercentile(10);
  runQueuedTurns();
  EXPECT_EQ(card->selectedRun()->runIndex, 1);
  publishLoadedDetail();
  card->selectPercentile(50);
  card->selectPercentile(90);
  runQueuedTurns();
  EXPECT_EQ(loads, (std::vector<int64_t>{0, 2, 1}));
}

TEST_F(ScenarioCardTest, AResultWithoutRunsHasNoDetail) {
  engine::SimulationResult empty = fiveRuns();
  empty.resultId = "r2";
  empty.runResults.clear();
  setResult(empty);
  EXPECT_FALSE(card->selectedRun());
  EXPECT_EQ(card->finalNetWorthText(), "");
  EXPECT_FALSE(card->chart()->isVisibleTo(card));
}

}  // namespace
}  // namespace kestrova::ui
