#include "ui/results/results_panel_binding.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/services/built_in_data_folders.h"
#include "app/state/core/state_test_support.h"
#include "app/state/projection/legacy_value_estimate_provider.h"
#include "app/state/simulation/simulation_provider.h"
#include "app/workers/completer.h"

namespace kestrova::ui {
namespace {

using app::PlanProjectionRunPtr;
using app::testing::runQueuedTurns;

// The draft's projection, set by the test.
class ShownRun : public app::SimulationNotifier {
 public:
  ShownRun(std::string planId, PlanProjectionRunPtr first) : SimulationNotifier(std::move(planId)), first_(first) {}
  QCoro::Task<PlanProjectionRunPtr> build(app::reactive::Ref&) override { co_return first_; }
  void show(PlanProjectionRunPtr run) {
    setState(app::reactive::AsyncValue<PlanProjectionRunPtr>::data(std::move(run)));
  }

 private:
  PlanProjectionRunPtr first_;
};

// A run that ended in `year` with its balances recorded.
PlanProjectionRunPtr runEndingIn(int year) {
  const engine::DateTime end = engine::DateTime::utc(year, 12, 31);
  engine::PlanProjectionRun run{
      .baseSnapshot = engine::FinancialSnapshot{.date = end}, .startDate = end, .endDate = end, .runDate = end};
  run.finalFinancialSnapshot = engine::FinancialSnapshot{.date = end};
  return std::make_shared<const engine::PlanProjectionRun>(std::move(run));
}

// Estimates that end when the test completes them, one per run asked about.
struct EstimatorCall {
  PlanProjectionRunPtr run;
  app::workers::Completer<engine::LegacyValueEstimate> answer;
};

// What the fakes share with the test, made before the containers that hold the fakes.
struct WithFakes {
  PlanProjectionRunPtr first = runEndingIn(2040);
  std::shared_ptr<std::vector<EstimatorCall>> calls = std::make_shared<std::vector<EstimatorCall>>();
};

class ResultsPanelBindingTest : protected WithFakes, public app::testing::StateTest {
 protected:
  ResultsPanelBindingTest()
      : StateTest({
            app::simulationProvider.overrideWith(
                [first = first](const std::string& planId) { return std::make_shared<ShownRun>(planId, first); }),
            app::taxRulePackBaseDirectoryProvider.overrideWithValue(std::optional<std::string>("packs")),
            app::legacyValueEstimatorProvider.overrideWithValue(
                [calls = calls](PlanProjectionRunPtr run, std::string) -> QCoro::Task<engine::LegacyValueEstimate> {
                  calls->push_back({std::move(run), {}});
                  return calls->back().answer.future();
                }),
        }) {}

  void show(PlanProjectionRunPtr run) {
    std::static_pointer_cast<ShownRun>(container->notifier(app::simulationProvider("p")))->show(std::move(run));
    runQueuedTurns();
  }
  // Completes the estimate asked for `run`, with the run's final year as its tax year.
  void answer(const PlanProjectionRunPtr& run) {
    for (EstimatorCall& call : *calls) {
      if (call.run == run) call.answer.complete({.netOfTaxLegacyValue = 1000, .taxYear = run->endDate.year()});
    }
    runQueuedTurns();
  }
  std::optional<int64_t> shownTaxYear() const {
    const auto& legacy = panel.inputs().legacy;
    return legacy ? std::optional(legacy->taxYear) : std::nullopt;
  }

  ResultsPanel panel{AppTheme::light(SchemeVariant::tonalSpot, 0xFF3B6EA5), [](const auto&, const auto&) {}};
};

TEST_F(ResultsPanelBindingTest, TheLegacyEstimateComesFromItsContainerAndAStaleOneIsDropped) {
  new ResultsPanelBinding(*container, "p", &panel);
  runQueuedTurns();
  ASSERT_EQ(calls->size(), 1u);
  EXPECT_EQ(calls->front().run, first);
  // The panel shows the run at once; its estimate follows when the worker has it.
  EXPECT_EQ(panel.inputs().run, first);
  EXPECT_EQ(shownTaxYear(), std::nullopt);
  answer(first);
  EXPECT_EQ(shownTaxYear(), 2040);

  // A new run keeps the last estimate in view until its own arrives.
  const PlanProjectionRunPtr second = runEndingIn(2041);
  show(second);
  EXPECT_EQ(panel.inputs().run, second);
  EXPECT_EQ(shownTaxYear(), 2040);

  // The second run's estimate is still on its way when a third run replaces it, and ends last.
  const PlanProjectionRunPtr third = runEndingIn(2042);
  show(third);
  answer(third);
  EXPECT_EQ(shownTaxYear(), 2042);
  answer(second);
  EXPECT_EQ(shownTaxYear(), 2042);
  EXPECT_EQ(calls->size(), 3u);
}

}  // namespace
}  // namespace kestrova::ui
