// One deterministic projection of the reference plan: time per run and per event, as the app
// runs it (with yearly summaries) and as a simulation run does (batch mode, no detail).
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "engine/base/json.h"
#include "engine/plan/financial_plan.h"
#include "engine/runner/financial_plan_runner.h"
#include "engine/runner/plan_execution.h"
#include "engine/state/current_financial_state.h"
#include "engine/state/user_account_context.h"

namespace {

using namespace kestrova::engine;

Json example(const std::string& name) {
  std::ifstream file(std::string(KESTROVA_EXAMPLES) + "/" + name);
  return Json::parse(file);
}

struct ReferenceRun {
  FinancialPlan plan = FinancialPlan::decode(example("reference_plan.json")).plan;
  CurrentFinancialState state = CurrentFinancialState::fromJson(example("state.json"), DateTime::utc(2026, 1, 1));
  UserAccountContext household = UserAccountContext::fromJson(example("household.json"));
};

void projectReferencePlan(benchmark::State& benchmarkState, const PlanExecutionOutputs& outputs) {
  const ReferenceRun reference;
  int64_t events = 0;
  for (auto _ : benchmarkState) {
    FinancialPlanRunner runner(reference.plan, reference.state, PlanExecutionPrecision{}, std::nullopt,
                               reference.household);
    const auto execution = runner.createExecution(outputs);
    try {
      execution->processAll();
    } catch (const StateError&) {
      // A run that runs out of money has still done its work.
    }
    events += execution->stats().processedEvents;
    benchmark::DoNotOptimize(execution->currentEntitiesById().size());
  }
  benchmarkState.counters["events"] =
      benchmark::Counter(static_cast<double>(events), benchmark::Counter::kAvgIterations);
  benchmarkState.counters["timePerEvent"] =
      benchmark::Counter(static_cast<double>(events), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ReferencePlanWithSummaries(benchmark::State& state) {
  projectReferencePlan(state, {.emitSummaries = true, .emitFinancialSnapshots = true});
}
BENCHMARK(BM_ReferencePlanWithSummaries)->Unit(benchmark::kMillisecond);

void BM_ReferencePlanBatchMode(benchmark::State& state) { projectReferencePlan(state, {}); }
BENCHMARK(BM_ReferencePlanBatchMode)->Unit(benchmark::kMillisecond);

}  // namespace
