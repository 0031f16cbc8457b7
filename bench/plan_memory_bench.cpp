// The memory a projection keeps for a plan of many items (the reference plan with N more monthly
// expenses of $1 a year): the event schedule a set-up drains for its runs, which every worker's
// set-up keeps, in bytes per kept event and per item (aim: tens of bytes per event),
// and the time of one batch run and of one projection with yearly summaries per item.
// build/bin/kestrova_bench --benchmark_filter=PlanMemory --benchmark_min_time=0.01
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/allocation_count.h"
#include "bench/projection_events.h"
#include "engine/runner/loop/plan_execution.h"
#include "engine/runner/setup/financial_plan_runner.h"

namespace {

using namespace kestrova::engine;
using kestrova::bench::processAll;

struct ManyItemsPlan : kestrova::bench::ManyItemsPlan {
  explicit ManyItemsPlan(int64_t items)
      : kestrova::bench::ManyItemsPlan(items),
        runner(plan, state, PlanExecutionPrecision{}, KESTROVA_RULE_PACKS, household) {}

  FinancialPlanRunner runner;
};

// The first batch run of a set-up drains the schedule, which the set-up keeps for every later run.
void BM_PlanMemoryStoredSchedule(benchmark::State& benchmarkState) {
  const int64_t items = benchmarkState.range(0);
  const ManyItemsPlan inputs(items);
  // A batch run counts a merged group as one event: count those of a run that merges none.
  const int64_t events = kestrova::bench::projectionEvents(inputs);
  int64_t keptBytes = 0;
  for (auto _ : benchmarkState) {
    benchmarkState.PauseTiming();
    auto runner = std::make_unique<const FinancialPlanRunner>(inputs.plan, inputs.state, PlanExecutionPrecision{},
                                                              KESTROVA_RULE_PACKS, inputs.household);
    benchmarkState.ResumeTiming();
    const int64_t before = kestrova::bench::liveAllocatedBytes();
    auto execution = runner->createExecution({});
    processAll(*execution);
    execution.reset();
    keptBytes = kestrova::bench::liveAllocatedBytes() - before;
    benchmarkState.PauseTiming();
    runner.reset();
    benchmarkState.ResumeTiming();
  }
  benchmarkState.counters["keptEvents"] = benchmark::Counter(static_cast<double>(events));
  benchmarkState.counters["bytesPerKeptEvent"] =
      benchmark::Counter(static_cast<double>(keptBytes) / static_cast<double>(events));
  benchmarkState.counters["keptKiBPerItem"] =
      benchmark::Counter(static_cast<double>(keptBytes) / 1024.0 / static_cast<double>(items));
  benchmarkState.counters["msPerItem"] = benchmark::Counter(
      static_cast<double>(items), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlanMemoryStoredSchedule)->Arg(100)->Arg(1'000)->Arg(5'000)->Arg(20'000)->Unit(benchmark::kMillisecond);

// The projection the app shows: yearly summaries.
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
