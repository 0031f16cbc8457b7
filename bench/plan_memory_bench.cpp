// The memory a projection keeps for a plan of many items (the reference plan with N more monthly
// expenses of $12 a year): the stored event schedule of a simulation's batch runs, which every
// worker keeps for its batch, in bytes per kept event and per item (aim: tens of bytes per event),
// and the time of one batch run and of one projection with yearly summaries per item.
// build/bin/kestrova_bench --benchmark_filter=PlanMemory --benchmark_min_time=0.01
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>

#include "bench/allocation_count.h"
#include "engine/base/json.h"
#include "engine/plan/financial_plan.h"
#include "engine/runner/financial_plan_runner.h"
#include "engine/runner/plan_execution.h"
#include "engine/simulation/simulation_worker.h"
#include "engine/state/current_financial_state.h"
#include "engine/state/expense.h"
#include "engine/state/user_account_context.h"
#include "source_paths.h"

namespace {

using namespace kestrova::engine;

Json example(const std::string& name) {
  std::ifstream file(std::string(KESTROVA_TOOLS_EXAMPLES) + "/" + name);
  return Json::parse(file);
}

struct ManyItemsPlan {
  explicit ManyItemsPlan(int64_t items)
      : plan(withExpenses(FinancialPlan::decode(example("reference_plan.json")).plan, items)),
        state(CurrentFinancialState::fromJson(example("state.json"), DateTime::utc(2026, 1, 1))),
        household(UserAccountContext::fromJson(example("household.json"))),
        runner(plan, state, PlanExecutionPrecision{}, KESTROVA_RULE_PACKS, household) {}

  static FinancialPlan withExpenses(FinancialPlan plan, int64_t items) {
    for (int64_t i = 0; i < items; ++i) {
      const std::string id = "many-" + std::to_string(i);
      plan.expenses.push_back(std::make_shared<const Expense>(
          ExpenseParams{.flow = {.id = id, .name = id, .annualAmount = 12, .frequency = Frequency::monthly}}));
    }
    return plan;
  }

  FinancialPlan plan;
  CurrentFinancialState state;
  UserAccountContext household;
  FinancialPlanRunner runner;
};

int64_t processAll(PlanExecution& execution) {
  try {
    execution.processAll();
  } catch (const StateError&) {
    // A run that runs out of money has still kept its schedule.
  }
  return execution.stats().processedEvents;
}

// The first batch run of a simulation's worker drains the schedule and keeps it for the others.
void BM_PlanMemoryStoredSchedule(benchmark::State& benchmarkState) {
  const int64_t items = benchmarkState.range(0);
  const ManyItemsPlan inputs(items);
  // A batch run counts a merged group as one event: a run that keeps its detail merges none.
  const int64_t events = processAll(*inputs.runner.createExecution({.emitSummaries = true}));
  int64_t keptBytes = 0;
  for (auto _ : benchmarkState) {
    withSharedEventSchedule([&] {
      const int64_t before = kestrova::bench::liveAllocatedBytes();
      auto execution = inputs.runner.createExecution({});
      processAll(*execution);
      execution.reset();
      keptBytes = kestrova::bench::liveAllocatedBytes() - before;
    });
  }
  benchmarkState.counters["keptEvents"] = benchmark::Counter(static_cast<double>(events));
  benchmarkState.counters["bytesPerKeptEvent"] =
      benchmark::Counter(static_cast<double>(keptBytes) / static_cast<double>(events));
  benchmarkState.counters["keptKiBPerItem"] =
      benchmark::Counter(static_cast<double>(keptBytes) / 1024.0 / static_cast<double>(items));
  benchmarkState.counters["msPerItem"] = benchmark::Counter(
      static_cast<double>(items), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlanMemoryStoredSchedule)->Arg(100)->Arg(1'000)->Arg(5'000)->Unit(benchmark::kMillisecond);

// The projection the app shows: yearly summaries, no stored schedule.
void BM_PlanMemoryProjectionWithSummaries(benchmark::State& benchmarkState) {
  const int64_t items = benchmarkState.range(0);
  const ManyItemsPlan inputs(items);
  int64_t keptBytes = 0;
  for (auto _ : benchmarkState) {
    const int64_t before = kestrova::bench::liveAllocatedBytes();
    const auto execution = inputs.runner.createExecution({.emitSummaries = true});
    processAll(*execution);
    keptBytes = kestrova::bench::liveAllocatedBytes() - before;
  }
  benchmarkState.counters["keptKiBPerItem"] =
      benchmark::Counter(static_cast<double>(keptBytes) / 1024.0 / static_cast<double>(items));
  benchmarkState.counters["msPerItem"] = benchmark::Counter(
      static_cast<double>(items), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlanMemoryProjectionWithSummaries)->Arg(100)->Arg(1'000)->Unit(benchmark::kMillisecond);

}  // namespace
