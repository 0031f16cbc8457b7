// The run containers of a plan over an in-memory session database, with the reference plan and
// the built-in rule packs: a projection refresh after a draft edit (preparation, worker and
// hand-back up to the published run), and a simulation through its container beside the same
// simulation on the engine alone, with the progress reports it delivers, at 250 and 1,000 runs.
#include <benchmark/benchmark.h>

#include "app/data/global_settings_service.h"
#include "app/data/plans_repository.h"
#include "app/reactive/provider_container.h"
#include "app/reactive/reactive_test_support.h"
#include "app/state/core/engine_data_folders.h"
#include "app/state/core/tavorin_database_provider.h"
#include "app/state/financials/current_financial_state_provider.h"
#include "app/state/plans/plan_review_provider.h"
#include "app/state/simulation/plan_simulation_provider.h"
#include "app/state/simulation/simulation_provider.h"
#include "app/store/write_unit_test_support.h"
#include "bench/example_document.h"
#include "engine/api/financial_plan_simulator.h"
#include "source_paths.h"

namespace {

using namespace kestrova;
using app::reactive::testing::runQueuedTurns;
using app::reactive::testing::waitForOutcome;

using kestrova::bench::example;

// Wraps a fixed path in the asynchronous form the data folders are asked for. The coroutine awaits
// nothing, so finding a folder adds no waiting to a run.
app::DataFolderResolver folder(std::optional<std::string> path) {
  return [path]() -> QCoro::Task<std::optional<std::string>> { co_return path; };
}

// The reference plan stored and opened as the projection tab opens it.
struct OpenReferencePlan {
  // The order of the members matters: the container takes the database as it is built, and
  // destruction runs in reverse, so the subscriptions in screens are released before the container
  // they came from.
  std::shared_ptr<app::TavorinDatabase> database =
      std::make_shared<app::TavorinDatabase>(app::TavorinDatabase::inMemory());
  app::reactive::ProviderContainer container{{app::tavorinDatabaseProvider.overrideWithValue(database),
                                              app::engineDataFoldersProvider.overrideWithValue(app::EngineDataFolders{
                                                  folder(KESTROVA_RULE_PACKS), folder(KESTROVA_HISTORICAL_DATASETS)})}};
  engine::FinancialPlanPtr plan =
      std::make_shared<const engine::FinancialPlan>(engine::FinancialPlan::decode(example("reference_plan.json")).plan);
  std::vector<app::reactive::Subscription> screens;

  // Writes the plan, the household and the financial state first, waiting for each, and only then
  // opens the review, so the review starts with everything already stored.
  OpenReferencePlan() {
    app::testing::waitForTask(app::PlansRepository(database.get()).create(*plan));
    app::testing::waitForTask(app::GlobalSettingsService(database.get())
                                  .saveSettings(app::GlobalSettings{}.copyWith(
                                      {.userContext = std::make_shared<const engine::UserAccountContext>(
                                           engine::UserAccountContext::fromJson(example("household.json")))})));
    const auto state = engine::CurrentFinancialState::fromJson(example("state.json"), engine::DateTime::utc(2026));
    app::testing::waitForTask(container.notifier(app::currentFinancialStateProvider)->saveCurrentFinancialState(state));
    // The callback does nothing. The subscription is held in screens for the life of this object,
    // as an open screen would hold it.
    screens.push_back(container.listen(app::planReviewProvider(plan->id), [](auto&&, auto&&) {}));
    runQueuedTurns();
  }

  app::PlanReviewState review() {
    return waitForOutcome(container.readFuture(app::planReviewProvider(plan->id))).value();
  }
  // Changes the run count and the mode in the review's draft settings and keeps the others as they
  // are. Both simulation benchmarks take their settings from here, which keeps their work the
  // same.
  void setRunCount(int64_t runs) {
    app::SimulationSettings settings = review().draftSimulationSettings;
    settings.runCount = runs;
    settings.mode = app::SimulationMode::random;
    container.notifier(app::planReviewProvider(plan->id))->updateDraftSimulationSettings(settings);
    runQueuedTurns();
  }
};

void BM_ProjectionRefreshAfterADraftEdit(benchmark::State& state) {
  OpenReferencePlan open;
  const auto projection = app::simulationProvider(open.plan->id);
  open.screens.push_back(open.container.listen(projection, [](auto&&, auto&&) {}));
  // The first projection finishes before the timing starts, so the loop times refreshes only.
  waitForOutcome(open.container.readFuture(projection)).value();
  const auto review = open.container.notifier(app::planReviewProvider(open.plan->id));
  int64_t edit = 0;
  for (auto _ : state) {
    // Each edit starts from the stored plan and changes the name alone, to "Edit 1", "Edit 2" and
    // so on. Every draft is therefore new, while the amounts and dates to project stay the same.
    review->updateDraftPlan(
        std::make_shared<const engine::FinancialPlan>(open.plan->copyWith({.name = "Edit " + std::to_string(++edit)})));
    // Lets the work queued by the edit run before the projection is read. Without it the read
    // could come ahead of the edit's effects.
    runQueuedTurns();
    benchmark::DoNotOptimize(waitForOutcome(open.container.readFuture(projection)).value());
  }
}
BENCHMARK(BM_ProjectionRefreshAfterADraftEdit)->Unit(benchmark::kMillisecond);

void BM_SimulationThroughItsContainer(benchmark::State& state) {
  OpenReferencePlan open;
  open.setRunCount(state.range(0));
  const auto simulation = open.container.notifier(app::planSimulationProvider(open.plan->id));
  // Declared before the subscription whose callback refers to it, so it is still there when the
  // subscription ends.
  int64_t reports = 0;
  // A notification counts only when it carries a progress value, so a change to an empty progress
  // adds nothing.
  auto progress = open.container.listen(app::planSimulationProgressProvider(open.plan->id),
                                        [&reports](auto&&, const auto& next) { reports += next.value() ? 1 : 0; });
  for (auto _ : state) {
    app::testing::waitForTask(simulation->run());
    benchmark::DoNotOptimize(open.container.read(app::planSimulationProvider(open.plan->id)).value());
  }
  // Simulated runs per second, not calls of run(): four iterations at 250 runs in two seconds give
  // 500.
  state.counters["runs"] =
      benchmark::Counter(static_cast<double>(state.range(0) * state.iterations()), benchmark::Counter::kIsRate);
  state.counters["progressReports"] = benchmark::Counter(static_cast<double>(reports), benchmark::Counter::kIsRate);
}
// Timed by the wall clock, because the processor time of the benchmark's own thread would leave
// out work done on other threads.
BENCHMARK(BM_SimulationThroughItsContainer)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The container serves only to prepare the inputs here. The plan, financial state and settings are
// read from it before the loop, and the loop calls the engine directly.
void BM_SameSimulationOnTheEngineAlone(benchmark::State& state) {
  OpenReferencePlan open;
  open.setRunCount(state.range(0));
  // Read after the run count is set, since the request below is built from these draft settings.
  const app::PlanReviewState review = open.review();
  const auto household = engine::UserAccountContext::fromJson(example("household.json"));
  // Dereferenced in the loop, so a stored state has to exist; the constructor of OpenReferencePlan
  // saves one.
  const auto financialState = waitForOutcome(open.container.readFuture(app::currentFinancialStateProvider)).value();
  const engine::SimulationRequest request = review.draftSimulationSettings.toSimulationRequest();
  for (auto _ : state) {
    // A new simulator for each iteration, so nothing held in the simulator object itself carries
    // over to the next. The data folders are passed as plain paths and skip the container's
    // resolvers.
    benchmark::DoNotOptimize(
        engine::FinancialPlanSimulator().simulate(review.draftPlan, *financialState, request,
                                                  {.household = household,
                                                   .taxRulePackBaseDirectory = KESTROVA_RULE_PACKS,
                                                   .historicalDatasetBaseDirectory = KESTROVA_HISTORICAL_DATASETS}));
  }
  state.counters["runs"] =
      benchmark::Counter(static_cast<double>(state.range(0) * state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SameSimulationOnTheEngineAlone)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
