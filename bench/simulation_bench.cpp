// Whole simulations of 500 runs, random annual rates and resampled history, of the reference
// plan (a working couple in California, federal and state tax from the rule packs) and of the
// retiree plan, on 1, 2 and 5 workers: the wall time of a simulation, runs per second, the
// time spent outside the runs: the wall time less the slowest worker's time in its batch, which
// is what dealing runs out, waiting for threads, sorting and aggregating cost, and the processor
// time the workers spent per run. On a shared machine the wall times of 1 and of 5 workers wait
// on other programs differently; the processor time per run tells whether the runs themselves cost
// more on one worker than on several. A simulation on one worker runs on the calling thread, so
// there the bytes its result holds tell the memory each kept run costs. The page faults per run
// count the fresh memory the process touches, which each extra worker's own set-up, memos and heap
// add to and which, unlike the times, does not move with the machine's load.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "bench/allocation_count.h"
#include "bench/example_document.h"
#include "engine/base/json.h"
#include "engine/plan/assumption_marshaller.h"
#include "engine/plan/financial_plan.h"
#include "engine/simulation/simulation_engine.h"
#include "engine/state/current_financial_state.h"
#include "engine/state/user_account_context.h"
#include "source_paths.h"

namespace {

using namespace kestrova::engine;
using Clock = std::chrono::steady_clock;

constexpr int64_t runsPerSimulation = 500;
constexpr int64_t baseSeed = 20'260'101;

using kestrova::bench::example;

struct ExampleSimulation {
  FinancialPlanPtr plan;
  CurrentFinancialState state;
  UserAccountContext household;
};

ExampleSimulation exampleSimulation(const std::string& planFile, const std::string& stateFile,
                                    const std::string& householdFile) {
  return {.plan = std::make_shared<const FinancialPlan>(FinancialPlan::decode(example(planFile)).plan),
          .state = CurrentFinancialState::fromJson(example(stateFile), DateTime::utc(2026, 1, 1)),
          .household = UserAccountContext::fromJson(example(householdFile))};
}

const ExampleSimulation& referenceSimulation() {
  static const ExampleSimulation simulation = exampleSimulation("reference_plan.json", "state.json", "household.json");
  return simulation;
}

const ExampleSimulation& retireeSimulation() {
  static const ExampleSimulation simulation =
      exampleSimulation("retiree_plan.json", "retiree_state.json", "retiree_household.json");
  return simulation;
}

Json randomRate(double mean, double stdDev) {
  return Json{{"type", "random"}, {"params", {{"mean", mean}, {"stdDev", stdDev}}}};
}

// Random yearly stock, bond and inflation rates around long-run means.
Json randomMarkets() {
  return Json{{"assumptions",
               {{"capitalGrowthRate", randomRate(0.07, 0.16)},
                {"bondYield", randomRate(0.04, 0.06)},
                {"inflation", randomRate(0.03, 0.01)}}}};
}

// Random yearly stock and bond rates under the plan's own inflation, so that every run meets the
// same tax law each year and takes it from the set-up's memos instead of building it.
Json randomMarketsPlanInflation() {
  return Json{{"assumptions", {{"capitalGrowthRate", randomRate(0.07, 0.16)}, {"bondYield", randomRate(0.04, 0.06)}}}};
}

SimulationRequest requestOf(SimulationScenarioFactoryType type, const Json& factoryParams, int64_t workers,
                            bool retainRunSummaries = false) {
  SimulationRequest request;
  request.scenario = {.id = "bench",
                      .name = "Bench",
                      .factoryType = type,
                      .factoryParams = SimulationFactoryParams::fromJson(factoryParams),
                      .runCount = runsPerSimulation};
  request.criteria = {{.id = "funds"}};
  request.percentiles = {10, 50, 90};
  request.execution.parallelism = workers;
  request.execution.retainRunSummaries = retainRunSummaries;
  request.baseSeed = baseSeed;
  return request;
}

// The processor time the calling thread has used so far, in seconds.
double threadProcessorSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The page faults the process has taken so far that needed no disk read: first touches of memory.
double minorPageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_minflt);
}

// The time of the slowest batch of the simulation under way, from the batches' own clocks, and
// the processor time of all its batches.
class SlowestBatch {
 public:
  std::vector<SimulationRunResult> run(const SimulationWorkerPayload& payload) {
    const Clock::time_point start = Clock::now();
    const double processorStart = threadProcessorSeconds();
    std::vector<SimulationRunResult> results = runSimulationWorkerBatch(payload);
    const double processor = threadProcessorSeconds() - processorStart;
    const Clock::duration took = Clock::now() - start;
    const std::lock_guard lock(mutex_);
    slowest_ = std::max(slowest_, took);
    processorSeconds_ += processor;
    return results;
  }

  Clock::duration take() {
    const std::lock_guard lock(mutex_);
    return std::exchange(slowest_, Clock::duration::zero());
  }

  double processorSeconds() {
    const std::lock_guard lock(mutex_);
    return processorSeconds_;
  }

 private:
  std::mutex mutex_;
  Clock::duration slowest_ = Clock::duration::zero();
  double processorSeconds_ = 0;
};

void simulate(benchmark::State& benchmarkState, const ExampleSimulation& inputs, const SimulationRequest& request) {
  SlowestBatch slowest;
  const SimulationEngine engine(
      {.runBatch = [&slowest](const SimulationWorkerPayload& payload) { return slowest.run(payload); }});
  const SimulationRunOptions options{.household = inputs.household,
                                     .taxRulePackBaseDirectory = KESTROVA_RULE_PACKS,
                                     .historicalDatasetBaseDirectory = KESTROVA_HISTORICAL_DATASETS};
  double outsideRunsSeconds = 0;
  int64_t keptBytes = 0;
  double faults = 0;
  for (auto _ : benchmarkState) {
    const int64_t bytesBefore = kestrova::bench::liveAllocatedBytes();
    const double faultsBefore = minorPageFaults();
    const Clock::time_point start = Clock::now();
    const SimulationResult result = engine.run(inputs.plan, inputs.state, request, options);
    const Clock::duration wall = Clock::now() - start;
    keptBytes = kestrova::bench::liveAllocatedBytes() - bytesBefore;
    faults += minorPageFaults() - faultsBefore;
    outsideRunsSeconds += std::chrono::duration<double>(wall - slowest.take()).count();
    benchmark::DoNotOptimize(result.metrics.successRate);
  }
  const auto iterations = static_cast<double>(benchmarkState.iterations());
  if (request.execution.parallelism == 1) {
    benchmarkState.counters["keptKiBPerRun"] =
        benchmark::Counter(static_cast<double>(keptBytes) / 1024.0 / static_cast<double>(runsPerSimulation));
  }
  benchmarkState.counters["runs"] =
      benchmark::Counter(iterations * static_cast<double>(runsPerSimulation), benchmark::Counter::kIsRate);
  benchmarkState.counters["outsideRunsMs"] = benchmark::Counter(outsideRunsSeconds * 1000.0 / iterations);
  benchmarkState.counters["pageFaultsPerRun"] =
      benchmark::Counter(faults / (iterations * static_cast<double>(runsPerSimulation)));
  benchmarkState.counters["workerCpuMsPerRun"] =
      benchmark::Counter(slowest.processorSeconds() * 1000.0 / (iterations * static_cast<double>(runsPerSimulation)));
}

void randomAnnualRates(benchmark::State& state, const ExampleSimulation& inputs) {
  simulate(state, inputs, requestOf(SimulationScenarioFactoryType::randomAnnualRate, randomMarkets(), state.range(0)));
}

void resampledHistory(benchmark::State& state, const ExampleSimulation& inputs) {
  simulate(state, inputs,
           requestOf(SimulationScenarioFactoryType::historicalBlockBootstrap,
                     defaultHistoricalSimulationFactoryParams(), state.range(0)));
}

void BM_SimulateReferencePlanRandom(benchmark::State& state) {
  randomAnnualRates(state, referenceSimulation());
}
// As the app simulates: each run keeps its yearly summaries.
void BM_SimulateReferencePlanRandomKeepingSummaries(benchmark::State& state) {
  simulate(state, referenceSimulation(),
           requestOf(SimulationScenarioFactoryType::randomAnnualRate, randomMarkets(), state.range(0), true));
}
// Against BM_SimulateReferencePlanRandom: what building each year's law for a run's own
// inflation costs, and how that cost grows from one worker to five.
void BM_SimulateReferencePlanRandomMarketsPlanInflation(benchmark::State& state) {
  simulate(state, referenceSimulation(),
           requestOf(SimulationScenarioFactoryType::randomAnnualRate, randomMarketsPlanInflation(), state.range(0)));
}
void BM_SimulateReferencePlanHistorical(benchmark::State& state) {
  resampledHistory(state, referenceSimulation());
}
void BM_SimulateRetireePlanRandom(benchmark::State& state) {
  randomAnnualRates(state, retireeSimulation());
}
void BM_SimulateRetireePlanHistorical(benchmark::State& state) {
  resampledHistory(state, retireeSimulation());
}

// The argument is the number of workers.
BENCHMARK(BM_SimulateReferencePlanRandom)->Arg(1)->Arg(2)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SimulateReferencePlanRandomKeepingSummaries)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SimulateReferencePlanRandomMarketsPlanInflation)
    ->Arg(1)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SimulateReferencePlanHistorical)->Arg(1)->Arg(2)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SimulateRetireePlanRandom)->Arg(1)->Arg(2)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SimulateRetireePlanHistorical)->Arg(1)->Arg(2)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
