#include "app/state/simulation/yearly_percentile_series_provider.h"

#include "app/state/core/state_test_support.h"
#include "app/state/simulation/plan_simulation_provider.h"

namespace kestrova::app {
namespace {

using engine::SimulationRunResult;
using testing::runQueuedTurns;
using testing::StateTest;

// Publishes whatever result the test gives it.
class ShownSimulation : public PlanSimulationNotifier {
 public:
  using PlanSimulationNotifier::PlanSimulationNotifier;
  QCoro::Task<SimulationResultPtr> build(reactive::Ref&) override { co_return SimulationResultPtr(); }
  void show(reactive::AsyncValue<SimulationResultPtr> value) { setState(std::move(value)); }
};

SimulationResultPtr resultWith(std::vector<double> netWorthIn2030) {
  engine::SimulationResult result{.runDate = engine::DateTime::utc(2026)};
  for (std::size_t index = 0; index < netWorthIn2030.size(); ++index) {
    SimulationRunResult run;
    run.runIndex = static_cast<int64_t>(index);
    run.success = true;
    run.yearlyNetWorth =
        std::vector<engine::YearlyNetWorthPoint>{{2030, netWorthIn2030[index], netWorthIn2030[index] / 2}};
    result.runResults.push_back(run);
  }
  return std::make_shared<const engine::SimulationResult>(std::move(result));
}

class YearlyPercentileSeriesProviderTest : public StateTest {
 protected:
  YearlyPercentileSeriesProviderTest()
      : StateTest({planSimulationProvider.overrideWith(
            [](const std::string& planId) { return std::make_shared<ShownSimulation>(planId); })}) {}

  void SetUp() override {
    screen = container->listen(yearlyPercentileSeriesProvider("a"), [](auto&&, auto&&) {});
    runQueuedTurns();
  }
  void show(reactive::AsyncValue<SimulationResultPtr> value) {
    std::static_pointer_cast<ShownSimulation>(container->notifier(planSimulationProvider("a")))->show(std::move(value));
    runQueuedTurns();
  }
  YearlyPercentileSeriesPtr series() { return settled(yearlyPercentileSeriesProvider("a")); }

  reactive::Subscription screen;
};

TEST_F(YearlyPercentileSeriesProviderTest, APublishedResultGivesItsSpreadAndEqualYearlyDataAreNotComputedAgain) {
  EXPECT_EQ(series(), nullptr);

  // Sorted 0, 0, 10, 20, 40: ranks 0.4, 1, 2, 3 and 3.6 round to samples 0 to 4.
  show(reactive::AsyncValue<SimulationResultPtr>::data(resultWith({20, 0, 40, 10, 0})));
  const YearlyPercentileSeriesPtr first = series();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->nominalValues.at(2030), (std::map<int, double>{{10, 0}, {25, 0}, {50, 10}, {75, 20}, {90, 40}}));
  EXPECT_EQ(first->runCount, 5);

  // Another result object with the same yearly data (as after a detail load) keeps the series.
  show(reactive::AsyncValue<SimulationResultPtr>::data(resultWith({20, 0, 40, 10, 0})));
  EXPECT_EQ(series(), first);

  show(reactive::AsyncValue<SimulationResultPtr>::data(resultWith({20, 0, 40, 10, 5})));
  EXPECT_EQ(series()->nominalValues.at(2030).at(90), 40);
  EXPECT_EQ(series()->nominalValues.at(2030).at(25), 5);

  struct Case {
    const char* name;
    reactive::AsyncValue<SimulationResultPtr> value;
  };
  const std::vector<Case> none{
      {"loading again", reactive::AsyncValue<SimulationResultPtr>::loading()},
      {"cleared", reactive::AsyncValue<SimulationResultPtr>::data(nullptr)},
      {"runs without yearly points",
       reactive::AsyncValue<SimulationResultPtr>::data(
           std::make_shared<const engine::SimulationResult>(engine::SimulationResult{
               .runDate = engine::DateTime::utc(2026), .runResults = std::vector<SimulationRunResult>(3)}))},
  };
  for (const Case& c : none) {
    SCOPED_TRACE(c.name);
    show(reactive::AsyncValue<SimulationResultPtr>::data(resultWith({1, 2, 3})));
    ASSERT_NE(series(), nullptr);
    show(c.value);
    EXPECT_EQ(series(), nullptr);
  }
}

}  // namespace
}  // namespace kestrova::app
