#include "app/state/simulation/simulation_provider.h"

#include <cstdlib>

#include "app/plan/plan_canonical_json.h"
#include "app/state/core/state_test_support.h"
#include "app/state/financials/current_financial_state_provider.h"
#include "app/state/plans/plan_review_provider.h"
#include "app/state/projection/projection_baseline_cache.h"
#include "app/state/settings/global_settings_provider.h"
#include "app/workers/worker_test_support.h"
#include "engine/runner/loop/runner_test_support.h"
#include "engine/state/saving_account.h"

namespace kestrova::app {
namespace {

using engine::DateTime;
using testing::emptyPlan;
using testing::household;
using testing::income;
using testing::member;
using testing::runQueuedTurns;
using testing::share;
using testing::StateTest;

// A runner that counts its calls and answers at once with a run named after the call and the
// plan it got.
struct CountingRunner {
  std::shared_ptr<std::vector<std::string>> plansRun = std::make_shared<std::vector<std::string>>();
  std::shared_ptr<std::vector<HouseholdPtr>> households = std::make_shared<std::vector<HouseholdPtr>>();

  ProjectionRunner runner() const {
    return [plansRun = plansRun, households = households](
               engine::FinancialPlanPtr plan, std::shared_ptr<const engine::CurrentFinancialState>,
               HouseholdPtr household, DateTime) -> QCoro::Task<PlanProjectionRunPtr> {
      plansRun->push_back(plan->name);
      households->push_back(household);
      const DateTime start = DateTime::utc(2026);
      co_return std::make_shared<const engine::PlanProjectionRun>(
          engine::PlanProjectionRun{.runId = "run " + std::to_string(plansRun->size()),
                                    .baseSnapshot = engine::FinancialSnapshot{.date = start},
                                    .startDate = start,
                                    .endDate = start,
                                    .runDate = start});
    };
  }
  std::size_t count() const { return plansRun->size(); }
};

engine::RothConversionStrategyPtr fillBracket(const std::string& name) {
  return std::make_shared<const engine::FillBracketRothConversion>(
      engine::RothConversionParams{.strategyId = "fill-id", .name = name, .destinationAccountId = "roth"}, 0.22);
}

// Made before the container that is given its runner.
struct WithCountingRunner {
  CountingRunner counting;
};

class ProjectionOrchestrationTest : protected WithCountingRunner, public StateTest {
 protected:
  ProjectionOrchestrationTest() : StateTest({projectionRunnerProvider.overrideWithValue(counting.runner())}) {}

  void SetUp() override {
    storeSettings(GlobalSettings{}.copyWith(
        {.userContext = std::make_shared<const engine::UserAccountContext>(household({member("u1", 1970, 3)}, "u1"))}));
    storePlan(emptyPlan("a").copyWith({.rothConversionStrategies = std::vector{fillBracket("Fill 22%")}}));
    screens.push_back(container->listen(simulationProvider("a"), [](auto&&, auto&&) {}));
    screens.push_back(container->listen(baselineProjectionProvider("a"), [](auto&&, auto&&) {}));
  }

  PlanProjectionRunPtr projection() { return settled(simulationProvider("a")); }
  PlanProjectionRunPtr baseline() { return settled(baselineProjectionProvider("a")); }
  PlanReviewState review() { return settled(planReviewProvider("a")); }
  void edit(const engine::FinancialPlanPatch& patch) {
    container->notifier(planReviewProvider("a"))->updateDraftPlan(share(review().draftPlan->copyWith(patch)));
    runQueuedTurns();
  }

  std::vector<reactive::Subscription> screens;
};

TEST_F(ProjectionOrchestrationTest, OnlyCalculationEditsOfTheDraftRunTheProjectionAgain) {
  ASSERT_EQ(projection()->runId, "run 1");
  struct Case {
    const char* name;
    std::function<void()> edit;
    std::size_t runsAfter;
  };
  const std::vector<Case> cases{
      {"projection view",
       [&] {
         edit({.projectionViewSettings =
                   engine::ProjectionViewSettings{.selectedFields = std::vector<std::string>{"netWorth"}}});
       },
       1},
      {"Roth conversion renamed", [&] { edit({.rothConversionStrategies = std::vector{fillBracket("Renamed")}}); }, 1},
      {"draft simulation settings",
       [&] {
         SimulationSettings settings = review().draftSimulationSettings;
         settings.runCount = 500;
         container->notifier(planReviewProvider("a"))->updateDraftSimulationSettings(settings);
         runQueuedTurns();
       },
       1},
      {"an income added", [&] { edit({.incomes = std::vector{income("salary")}}); }, 2},
      {"the same income again, as a new object", [&] { edit({.incomes = std::vector{income("salary")}}); }, 2},
      {"renamed plan", [&] { edit({.name = "Renamed plan"}); }, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.edit();
    projection();
    EXPECT_EQ(counting.count(), c.runsAfter);
  }
  EXPECT_EQ(projection()->runId, "run 3");
}

TEST_F(ProjectionOrchestrationTest, ANewHouseholdOrANewFinancialStateRunsItAgain) {
  projection();
  ASSERT_EQ(counting.count(), 1u);

  const auto couple = std::make_shared<const engine::UserAccountContext>(
      household({member("u1", 1970, 3), member("u2", 1972, 5)}, "u1"));
  container->notifier(globalSettingsProvider)->adopt(settled(globalSettingsProvider).copyWith({.userContext = couple}));
  runQueuedTurns();
  EXPECT_EQ(projection()->runId, "run 2");
  EXPECT_EQ(counting.households->back(), couple);

  // Another setting alone runs nothing.
  container->notifier(globalSettingsProvider)
      ->adopt(settled(globalSettingsProvider).copyWith({.moneyDisplayMode = MoneyDisplayMode::todayMoney}));
  runQueuedTurns();
  EXPECT_EQ(projection()->runId, "run 2");

  const engine::CurrentFinancialState state{
      .currentDate = DateTime::utc(2026, 3, 7),
      .cashAccounts = {std::make_shared<const engine::SavingAccount>("cash", "Checking", 1200.0)}};
  ASSERT_FALSE(run(container->notifier(currentFinancialStateProvider)->saveCurrentFinancialState(state)).hasError());
  runQueuedTurns();
  EXPECT_EQ(projection()->runId, "run 3");
}

TEST_F(ProjectionOrchestrationTest, TheFirstCalculationEditFindsTheSavedPlansRunInTheCache) {
  const PlanProjectionRunPtr first = projection();
  EXPECT_EQ(baseline(), nullptr);

  edit({.projectionViewSettings =
            engine::ProjectionViewSettings{.selectedFields = std::vector<std::string>{"netWorth"}}});
  EXPECT_EQ(baseline(), nullptr);

  edit({.name = "Renamed plan"});
  EXPECT_EQ(projection()->runId, "run 2");
  EXPECT_EQ(baseline(), first);
  EXPECT_EQ(*counting.plansRun, (std::vector<std::string>{"Plan a", "Renamed plan"}));

  // While the draft differs, its runs are not the saved plan's and seed nothing.
  const auto cached = container->read(projectionBaselineCacheProvider("a"));
  ASSERT_TRUE(cached.has_value());
  EXPECT_EQ(cached->run, first);
}

TEST_F(ProjectionOrchestrationTest, ADraftSettingsEditRunsTheSavedPlanOnlyWhenTheCacheMisses) {
  const PlanProjectionRunPtr first = projection();

  SimulationSettings settings = review().draftSimulationSettings;
  settings.runCount = 500;
  container->notifier(planReviewProvider("a"))->updateDraftSimulationSettings(settings);
  runQueuedTurns();
  EXPECT_EQ(baseline(), first);
  EXPECT_EQ(counting.count(), 1u);

  // The draft runs again for the new household but seeds nothing (it has changes); the
  // cached key names the old household, so the saved plan runs once.
  const auto couple = std::make_shared<const engine::UserAccountContext>(
      household({member("u1", 1970, 3), member("u2", 1972, 5)}, "u1"));
  container->notifier(globalSettingsProvider)->adopt(settled(globalSettingsProvider).copyWith({.userContext = couple}));
  runQueuedTurns();
  const PlanProjectionRunPtr draftRun = projection();
  const PlanProjectionRunPtr savedRun = baseline();
  EXPECT_EQ(counting.count(), 3u);
  EXPECT_NE(savedRun, first);
  EXPECT_NE(savedRun, draftRun);
  EXPECT_EQ(container->read(projectionBaselineCacheProvider("a"))->run, savedRun);
}

TEST(BaselineProjectionKeyTest, JoinsSignatureStateHouseholdAndTheAnchorDay) {
  const engine::CurrentFinancialState state = engine::CurrentFinancialState::empty(DateTime::local(2026, 3, 7, 15, 30));
  const engine::FinancialPlanPtr plan = share(emptyPlan("a"));
  const std::string key = baselineProjectionKey(state, plan, nullptr);
  EXPECT_TRUE(key.ends_with("|null|2026-03-07")) << key;
  const engine::UserAccountContext couple = household({member("u1")}, "u1");
  EXPECT_TRUE(baselineProjectionKey(state, plan, &couple).ends_with("|" + couple.toJson().dump() + "|2026-03-07"));
  EXPECT_TRUE(key.starts_with(*financialPlanCalculationSignature(plan) + "|" + state.toJson().dump() + "|"));
}

TEST(EngineProjectionRunnerTest, RunsThePlanOnAWorkerFromTheRunStart) {
  workers::WorkerPool pool(2);
  const ProjectionRunner runner =
      engineProjectionRunner([]() -> QCoro::Task<std::optional<std::string>> { co_return std::nullopt; }, pool);
  const auto state = std::make_shared<const engine::CurrentFinancialState>(engine::CurrentFinancialState{
      .currentDate = DateTime::utc(2026, 3, 7),
      .cashAccounts = {std::make_shared<const engine::SavingAccount>("cash", "Checking", 1200.0)}});
  // Constant rates, no cash interest and no flows: the cash stays as it is.
  const auto plan = share(engine::testing::planOf(2026, 2029));
  const auto ended = workers::testing::waitUntilEnded(runner(plan, state, nullptr, DateTime::utc(2026, 3, 7)));
  ASSERT_FALSE(ended.error) << [&] {
    try {
      std::rethrow_exception(ended.error);
    } catch (const std::exception& error) {
      return std::string(error.what());
    }
  }();
  const PlanProjectionRunPtr run = *ended.value;
  EXPECT_EQ(run->status, engine::PlanProjectionStatus::completed);
  EXPECT_EQ(run->startDate, DateTime::utc(2026, 3, 7));
  EXPECT_DOUBLE_EQ(run->finalNetWorth(), 1200.0);
  EXPECT_FALSE(run->snapshots.empty());
}

}  // namespace
}  // namespace kestrova::app
