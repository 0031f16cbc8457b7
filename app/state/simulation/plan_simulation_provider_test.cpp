/*
 * Runs the simulation notifier against the real engine with a small plan and checks result,
 * progress, clearing and run details. The fixture stores plan and financial state, then listens to
 * the review, the simulation and its progress, and collects the progress values as they come.
 * Tests change the draft through the review provider, let the queued turns deliver the change and
 * then simulate or read the published state.
 */
#include "app/state/simulation/plan_simulation_provider.h"

#include <ctime>

#include "app/state/core/engine_data_folders.h"
#include "app/state/core/state_test_support.h"
#include "app/state/financials/current_financial_state_provider.h"
#include "app/state/plans/plan_review_provider.h"
#include "engine/runner/loop/runner_test_support.h"
#include "engine/state/saving_account.h"

namespace kestrova::app {
namespace {

using engine::SimulationProgress;
using testing::runQueuedTurns;
using testing::share;
using testing::StateTest;

// Resolves to no folder, which is also what makes resampled mode fail in its test.
DataFolderResolver noFolder() {
  return []() -> QCoro::Task<std::optional<std::string>> { co_return std::nullopt; };
}

// tm_year counts from 1900, so 130 stands for 2030. Plan and financial state both start in the
// year the test runs, whatever that is.
int64_t thisYear() {
  const std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  return today.tm_year + 1900;
}

// An exception pointer can only be read by rethrowing it. Anything not derived from std::exception
// escapes and fails the test.
std::string errorMessage(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& known) {
    return known.what();
  }
}

// A short plan with constant assumptions, run from a household with cash only; no rule packs
// and no historical dataset.
class PlanSimulationTest : public StateTest {
 protected:
  PlanSimulationTest()
      : StateTest({engineDataFoldersProvider.overrideWithValue(EngineDataFolders{noFolder(), noFolder()})}) {}

  // The inputs are stored first, so the providers find them when the subscriptions start them.
  void SetUp() override {
    storePlan(engine::testing::planOf(thisYear(), thisYear() + 2));
    const engine::CurrentFinancialState state{
        .currentDate = engine::DateTime::utc(thisYear()),
        .cashAccounts = {std::make_shared<const engine::SavingAccount>("cash", "Checking", 50000.0)}};
    ASSERT_FALSE(run(container->notifier(currentFinancialStateProvider)->saveCurrentFinancialState(state)).hasError());
    screens.push_back(container->listen(planReviewProvider("p1"), [](auto&&, auto&&) {}));
    screens.push_back(container->listen(planSimulationProvider("p1"), [](auto&&, auto&&) {}));
    screens.push_back(container->listen(planSimulationProgressProvider("p1"), [this](auto&&, const auto& next) {
      // Resets to null are skipped, so the list holds nothing but real counts. It is not emptied
      // between simulations of the same test.
      if (next.hasValue() && next.value()) reported.push_back(*next.value());
    }));
    runQueuedTurns();
  }

  std::shared_ptr<PlanSimulationNotifier> simulation() { return container->notifier(planSimulationProvider("p1")); }
  reactive::AsyncValue<SimulationResultPtr> published() { return container->read(planSimulationProvider("p1")); }
  std::optional<SimulationProgress> progress() { return container->read(planSimulationProgressProvider("p1")); }
  PlanReviewState review() { return settled(planReviewProvider("p1")); }
  void setRunCount(int64_t runs) {
    SimulationSettings settings = review().draftSimulationSettings;
    settings.runCount = runs;
    container->notifier(planReviewProvider("p1"))->updateDraftSimulationSettings(settings);
    runQueuedTurns();
  }
  // The outer run() is the fixture's and waits for the notifier's coroutine, so the published
  // state is final when it is read.
  SimulationResultPtr simulate() {
    run(simulation()->run());
    return published().value();
  }

  std::vector<SimulationProgress> reported;
  std::vector<reactive::Subscription> screens;
};

TEST_F(PlanSimulationTest, BeforeAnyRunThereIsNoResultAndNoProgress) {
  // The notifier's build has finished with a null result; that is data, not loading.
  EXPECT_FALSE(published().isLoading());
  EXPECT_EQ(published().value(), nullptr);
  EXPECT_EQ(progress(), std::nullopt);
}

TEST_F(PlanSimulationTest, ASimulationReportsEveryFinishedRunAndKeepsTheLastCount) {
  const SimulationResultPtr result = simulate();
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->metrics.totalRuns, 250);
  EXPECT_EQ(result->runResults.size(), 250u);
  std::vector<SimulationProgress> expected;
  // Counts from 0 to 250 inclusive, 251 entries: one for the start event and one for each finished
  // run.
  for (int64_t completed = 0; completed <= 250; ++completed) expected.push_back({completed, 250});
  EXPECT_EQ(reported, expected);
  // Success leaves the last count standing; a failure or a cleared result would set it to null.
  EXPECT_EQ(progress(), (SimulationProgress{250, 250}));
}

TEST_F(PlanSimulationTest, SimulationInputEditsClearTheResultAndOtherEditsKeepIt) {
  // Eight runs keep the repeated simulations below short, and the later change to nine is a real
  // difference.
  setRunCount(8);
  struct Case {
    const char* name;
    std::function<void()> edit;
    bool cleared;
  };
  // A view setting lies outside the calculation signature, so its edit keeps the result. The run
  // count is part of the settings and the name part of the signature, so both clear it.
  const std::vector<Case> cases{
      {"projection view",
       [&] {
         container->notifier(planReviewProvider("p1"))
             ->updateDraftPlan(
                 share(review().draftPlan->copyWith({.projectionViewSettings = engine::ProjectionViewSettings{
                                                         .selectedFields = std::vector<std::string>{"netWorth"}}})));
       },
       false},
      {"run count", [&] { setRunCount(9); }, true},
      {"plan name",
       [&] {
         container->notifier(planReviewProvider("p1"))
             ->updateDraftPlan(share(review().draftPlan->copyWith({.name = "Other"})));
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case simulates anew, because the edit before it may have cleared the result. The edits
    // themselves stay in the draft and add up.
    ASSERT_NE(simulate(), nullptr);
    c.edit();
    runQueuedTurns();
    // Compared with the flag, so a result wrongly kept fails the test as well as one wrongly
    // cleared. Progress must follow the result in both directions.
    EXPECT_EQ(published().value() == nullptr, c.cleared);
    EXPECT_EQ(progress() == std::nullopt, c.cleared);
  }
}

TEST_F(PlanSimulationTest, ResampledHistoryWithoutItsDatasetFailsBeforeAnyWorkerStarts) {
  SimulationSettings settings = review().draftSimulationSettings;
  // The mode needs a dataset folder and the fixture resolves none, so run() fails while it is
  // still gathering inputs.
  settings.mode = SimulationMode::resampled;
  container->notifier(planReviewProvider("p1"))->updateDraftSimulationSettings(settings);
  runQueuedTurns();

  run(simulation()->run());
  ASSERT_TRUE(published().hasError());
  EXPECT_EQ(errorMessage(published().error()),
            "Historical market data not available. The CPI and financial performance CSVs could not be located on "
            "disk and could not be materialized from app assets. Try a full app restart so bundled assets are "
            "reloaded.");
  // Gives a late progress report the chance to arrive before the list is checked for being empty.
  runQueuedTurns();
  EXPECT_TRUE(reported.empty());
  EXPECT_EQ(progress(), std::nullopt);
}

TEST_F(PlanSimulationTest, ARunIsReRunInDetailOnceAndTakesItsPlaceInTheResult) {
  // A default run has no summaries and nothing is cached yet, so the call gets as far as the
  // missing context.
  const auto before = run(simulation()->loadRunDetail(engine::SimulationRunResult{}));
  ASSERT_TRUE(before.hasError());
  EXPECT_EQ(errorMessage(before.error()), "Scenario detail is unavailable until a simulation run completes.");

  SimulationSettings settings = review().draftSimulationSettings;
  settings.runCount = 4;
  container->notifier(planReviewProvider("p1"))->updateDraftSimulationSettings(settings);
  runQueuedTurns();
  const SimulationResultPtr result = simulate();
  ASSERT_EQ(result->runResults.size(), 4u);

  engine::SimulationRunResult summary = result->runResults[2];
  // Removes the summaries in case the simulation kept them; otherwise the run would be returned as
  // its own detail and nothing would be re-run.
  summary.summaries.reset();
  const engine::SimulationRunResult detailed = run(simulation()->loadRunDetail(summary)).value();
  EXPECT_EQ(detailed.runIndex, 2);
  ASSERT_TRUE(detailed.summaries.has_value());
  EXPECT_FALSE(detailed.summaries->empty());

  // Read again because the replacement publishes a new object; `result` still holds the runs as
  // they were before.
  const SimulationResultPtr replaced = published().value();
  EXPECT_EQ(replaced->resultId, result->resultId);
  EXPECT_EQ(replaced->runResults[2].toJson(), detailed.toJson());
  // The neighbouring run and the metrics must be unchanged: one detail takes one place and nothing
  // is recalculated.
  EXPECT_EQ(replaced->runResults[1].toJson(), result->runResults[1].toJson());
  EXPECT_EQ(replaced->metrics.toJson(), result->metrics.toJson());

  // Asked again, the kept detail answers, as often as it is asked.
  for (int again = 0; again < 2; ++again) {
    // Asks with the run that lacks summaries, so the answer has to come from the cache. The second
    // round matters: had the first moved the kept detail out, only the next call would notice.
    EXPECT_EQ(run(simulation()->loadRunDetail(summary)).value().toJson(), detailed.toJson()) << again;
  }

  // A run that has its summaries is its own detail.
  EXPECT_EQ(run(simulation()->loadRunDetail(detailed)).value().toJson(), detailed.toJson());
}

}  // namespace
}  // namespace kestrova::app
