/*
 * Checks when the two impact providers start a comparison and what rows come out of it. The
 * fixture replaces both runners with counting ones and the delay scheduler with a hand-driven
 * clock, so no engine runs and no real time passes. A test edits the draft through the plan review
 * provider, advances the clock past the 350 ms wait and then reads the settled rows. The lists
 * filled by the runners show how many runs were started, in which order and with which inputs.
 */
#include "app/state/simulation/plan_impact_providers.h"

#include <chrono>
#include <ctime>

#include "app/state/core/engine_data_folders.h"
#include "app/state/core/manual_timers_test_support.h"
#include "app/state/core/state_test_support.h"
#include "app/state/financials/current_financial_state_provider.h"
#include "app/state/plans/plan_review_provider.h"
#include "app/state/simulation/plan_impact_test_support.h"
#include "engine/runner/loop/runner_test_support.h"
#include "engine/state/saving_account.h"

namespace kestrova::app {
namespace {

using namespace std::chrono_literals;
using Id = PlanImpactMetricId;
using Status = PlanImpactMetricStatus;
using testing::CountingImpactRunners;
using testing::income;
using testing::ManualTimers;
using testing::runQueuedTurns;
using testing::share;
using testing::StateTest;

// Resolves to no folder at all, for the rule packs and the historical dataset alike.
DataFolderResolver noFolder() {
  return []() -> QCoro::Task<std::optional<std::string>> { co_return std::nullopt; };
}

// The counting runners are a base listed ahead of StateTest because bases are built in that order:
// projection() and simulation() are called while StateTest's arguments are put together, and the
// lists they write to must exist by then.
class PlanImpactTest : protected CountingImpactRunners, public StateTest {
 protected:
  PlanImpactTest()
      : StateTest({engineDataFoldersProvider.overrideWithValue(EngineDataFolders{noFolder(), noFolder()}),
                   planImpactProjectionRunnerProvider.overrideWithValue(projection()),
                   planImpactSimulationRunnerProvider.overrideWithValue(simulation()),
                   delaySchedulerProvider.overrideWithValue(timers.scheduler())}) {}

  // The plan and the financial state are stored before anything listens, so the providers find
  // their inputs on their first build. The queued turns then let that first build finish, and each
  // test starts from a clean plan.
  void SetUp() override {
    storePlan(engine::testing::planOf(2030, 2032));
    const engine::CurrentFinancialState state{
        .currentDate = engine::DateTime::utc(2030),
        .cashAccounts = {std::make_shared<const engine::SavingAccount>("cash", "Checking", 50000.0)}};
    ASSERT_FALSE(run(container->notifier(currentFinancialStateProvider)->saveCurrentFinancialState(state)).hasError());
    // Both families yield the same provider type, so one loop can subscribe to them. The
    // subscriptions are kept in the fixture and play the part of open screens.
    for (const auto& provider : {planProjectionImpactProvider("p1"), planSimulationImpactProvider("p1")}) {
      screens.push_back(container->listen(provider, [](auto&&, auto&&) {}));
    }
    runQueuedTurns();
  }

  PlanReviewState review() { return settled(planReviewProvider("p1")); }
  // Patches the current draft, not the saved plan, so successive edits add up. A field named in
  // the patch is replaced whole: a list with one income removes a second one set earlier.
  void edit(const engine::FinancialPlanPatch& patch) {
    container->notifier(planReviewProvider("p1"))->updateDraftPlan(share(review().draftPlan->copyWith(patch)));
    runQueuedTurns();
  }
  // Changes the draft's settings alone; the saved settings keep their run count, which is what
  // lets the two sides of a simulation comparison differ.
  void setRunCount(int64_t runs) {
    SimulationSettings settings = review().draftSimulationSettings;
    settings.runCount = runs;
    container->notifier(planReviewProvider("p1"))->updateDraftSimulationSettings(settings);
    runQueuedTurns();
  }
  PlanImpactDeltas projectionRows() { return settled(planProjectionImpactProvider("p1")); }
  PlanImpactDeltas simulationRows() { return settled(planSimulationImpactProvider("p1")); }
  // True while at least one of the two lists is still waiting or computing.
  bool loading() {
    return container->read(planProjectionImpactProvider("p1")).isLoading() ||
           container->read(planSimulationImpactProvider("p1")).isLoading();
  }

  ManualTimers timers;
  std::vector<reactive::Subscription> screens;
};

TEST_F(PlanImpactTest, ACleanPlanAndAViewOnlyChangeCompareNothing) {
  EXPECT_TRUE(projectionRows().empty());
  EXPECT_TRUE(simulationRows().empty());

  edit({.projectionViewSettings =
            engine::ProjectionViewSettings{.selectedFields = std::vector<std::string>{"netWorth"}}});
  // Proves that the edit reached the draft, so the empty lists below come from the kind of change
  // and not from a lost edit.
  ASSERT_TRUE(review().isDirty());
  EXPECT_FALSE(loading());
  EXPECT_TRUE(projectionRows().empty());
  EXPECT_TRUE(simulationRows().empty());
  // One second is well past the 350 ms wait, so a comparison that had been scheduled would have
  // started its runners by now.
  timers.advance(1s);
  EXPECT_TRUE(projections.empty());
  EXPECT_TRUE(simulations.empty());
}

TEST_F(PlanImpactTest, EditsWithin300MillisecondsStartOneComparison350MillisecondsAfterTheLast) {
  // The edits fall at 0, 150 and 300 ms. Each restarts the wait, so the comparison is due at 300 +
  // 350 = 650 ms; the clock stands at 649 ms after the next long step and reaches 650 with the
  // last millisecond.
  edit({.incomes = std::vector{income("i1")}});
  timers.advance(150ms);
  edit({.incomes = std::vector{income("i1"), income("i2")}});
  timers.advance(150ms);
  edit({.incomes = std::vector{income("i1")}});
  timers.advance(349ms);
  EXPECT_TRUE(loading());
  EXPECT_TRUE(projections.empty());
  EXPECT_TRUE(simulations.empty());

  timers.advance(1ms);
  const PlanImpactDeltas rows = projectionRows();
  // The rows are not needed here, but settling the list makes both simulations finish before they
  // are counted.
  simulationRows();
  const std::string name = review().savedPlan->name;
  // Two entries, one per side, although there were three edits. Both carry the same name because
  // the edits touched incomes only.
  EXPECT_EQ(projections, (std::vector<std::string>{name, name}));
  EXPECT_EQ(simulations.size(), 2u);
}

TEST_F(PlanImpactTest, AnIncomeEditComparesFourProjectionAndTwoSimulationResults) {
  // The income separates the two projections and the run count separates the two simulations, so
  // both lists have something to show.
  edit({.incomes = std::vector{income("i1")}});
  setRunCount(400);
  timers.advance(350ms);

  const PlanImpactDeltas projection = projectionRows();
  ASSERT_EQ(projection.size(), 4u);
  EXPECT_EQ(projection[0].id, Id::endNetWorth);
  EXPECT_EQ(projection[0].label, "End net worth");
  EXPECT_EQ(projection[0].status, Status::available);
  EXPECT_EQ(projection[0].savedValue, 1'200'000);
  EXPECT_EQ(projection[0].draftValue, 1'150'000);
  // Draft minus saved in today's money: 1,150,000 - 1,200,000 = -50,000. The future values are
  // carried beside it and do not enter the delta.
  EXPECT_EQ(projection[0].delta, -50'000);
  EXPECT_EQ(projection[0].savedFutureValue, 1'500'000);
  EXPECT_EQ(projection[0].draftFutureValue, 1'440'000);
  EXPECT_EQ(projection[0].savedText, "1200000.0");
  // No summaries and no rule packs: no taxes and no legacy estimate on either side.
  EXPECT_EQ(projection[1].label, "Total taxes paid");
  EXPECT_EQ(projection[1].delta, 0);
  EXPECT_EQ(projection[2].label, "Legacy value");
  EXPECT_EQ(projection[2].draftValue, 0);
  EXPECT_EQ(projection[3].label, "Projection status");
  EXPECT_EQ(projection[3].savedText, "Survives");
  EXPECT_EQ(projection[3].draftText, "Survives");
  EXPECT_EQ(projection[3].delta, 0);

  const PlanImpactDeltas simulation = simulationRows();
  ASSERT_EQ(simulation.size(), 2u);
  EXPECT_EQ(simulation[0].label, "Simulation success");
  // The saved settings ask for 250 runs, which gives 0.82; the draft's 400 are above the runner's
  // threshold of 300 and give 0.87.
  EXPECT_EQ(simulation[0].savedValue, 0.82);
  EXPECT_EQ(simulation[0].draftValue, 0.87);
  EXPECT_EQ(simulation[0].savedFutureValue, std::nullopt);
  EXPECT_EQ(simulation[1].label, "Median simulation net worth");
  // Without inflation-adjusted percentiles today's median is the nominal one.
  EXPECT_EQ(simulation[1].draftValue, 900'000);
  EXPECT_EQ(simulation[1].draftFutureValue, 900'000);
  // The order matters as much as the counts: the saved settings run first, then the draft's.
  EXPECT_EQ(simulations, (std::vector<int64_t>{250, 400}));
}

// The saved plan still projects: its side keeps its figures, and only the draft's reads "Failed".
TEST_F(PlanImpactTest, AFailingDraftProjectionTurnsTheProjectionRowsIntoFailedRows) {
  // The name is the trigger on which the projection runner throws, and renaming counts as a
  // calculation change, so the comparison does start.
  edit({.name = "Broken"});
  timers.advance(350ms);

  const PlanImpactDeltas rows = projectionRows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].label, "End net worth");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(row.status, Status::failed);
    EXPECT_NE(row.savedText, "Failed");
    EXPECT_EQ(row.draftText, "Failed");
    EXPECT_EQ(row.message, "The updated plan comparison is unavailable. Please try again.");
    EXPECT_EQ(row.draftValue, std::nullopt);
    // Without a draft value there is nothing to subtract from, so the delta stays empty even
    // though the saved value is known.
    EXPECT_EQ(row.delta, std::nullopt);
  }
  EXPECT_EQ(rows[0].savedValue, 1'200'000);
  EXPECT_EQ(rows[0].savedFutureValue, 1'500'000);
  EXPECT_EQ(rows[0].savedText, "1200000.0");
  EXPECT_EQ(rows[3].savedText, "Survives");
  EXPECT_EQ(projections.size(), 2u);  // the saved plan ran too
  // The simulation runner ignores the plan's name, so the failed projection must leave the other
  // list untouched.
  EXPECT_EQ(simulationRows()[0].status, Status::available);
}

}  // namespace
}  // namespace kestrova::app
