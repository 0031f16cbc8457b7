// One deterministic projection of the reference plan: time per run and per event, as the app
// runs it (with yearly summaries) and as a simulation run does (batch mode, no detail). Then the
// reference and retiree plans as a simulation repeats them, taxed by the rule packs beside taxed
// flat: projections per second, time per event and per settled year, allocations per projection;
// and the same on 1 to 8 threads sharing one set-up. Then the reference plan stretched over
// centuries: every projected year should cost the same, whether or not its flows follow inflation.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "bench/allocation_count.h"
#include "bench/example_document.h"
#include "engine/base/json.h"
#include "engine/plan/financial_plan.h"
#include "engine/runner/loop/plan_execution.h"
#include "engine/runner/run/run_scratch.h"
#include "engine/runner/setup/financial_plan_runner.h"
#include "engine/state/current_financial_state.h"
#include "engine/state/user_account_context.h"
#include "source_paths.h"

namespace {

using namespace kestrova::engine;

using kestrova::bench::example;

// An example plan with its state, dated the plan's first day, and household.
struct ExampleRun {
  FinancialPlan plan;
  CurrentFinancialState state;
  UserAccountContext household;
};

ExampleRun exampleRun(const std::string& planFile, const std::string& stateFile, const std::string& householdFile) {
  return {.plan = FinancialPlan::decode(example(planFile)).plan,
          .state = CurrentFinancialState::fromJson(example(stateFile), DateTime::utc(2026, 1, 1)),
          .household = UserAccountContext::fromJson(example(householdFile))};
}

// A working couple in California saving towards retirement, then drawing on four accounts.
ExampleRun referenceRun() {
  return exampleRun("reference_plan.json", "state.json", "household.json");
}

// One retiree with $1,000,000 in a taxable account, 75/25 stocks and bonds, spending $40,000 a
// year that follows inflation, for 30 years.
ExampleRun retireeRun() {
  return exampleRun("retiree_plan.json", "retiree_state.json", "retiree_household.json");
}

// One run, events and settled tax years counted, and why it stopped early, if it did.
struct ProjectedRun {
  int64_t events = 0;
  int64_t settledYears = 0;
  std::optional<std::string> stop;
};

ProjectedRun project(const FinancialPlanRunner& runner, const PlanExecutionOutputs& outputs,
                     RunScratch* scratch = nullptr) {
  const auto execution = runner.createExecution(outputs, std::nullopt, scratch);
  ProjectedRun run;
  try {
    execution->processAll();
  } catch (const StateError& error) {
    run.stop = error.what();
  }
  run.events = execution->stats().processedEvents;
  run.settledYears = execution->stats().taxEvents;
  benchmark::DoNotOptimize(execution->currentEntities().size());
  return run;
}

// A run on a set-up of its own, as the app makes one.
ProjectedRun project(const FinancialPlan& plan, const ExampleRun& inputs, const PlanExecutionOutputs& outputs) {
  const FinancialPlanRunner runner(plan, inputs.state, PlanExecutionPrecision{}, KESTROVA_RULE_PACKS, inputs.household);
  return project(runner, outputs);
}

void countEvents(benchmark::State& benchmarkState, int64_t events) {
  benchmarkState.counters["events"] =
      benchmark::Counter(static_cast<double>(events), benchmark::Counter::kAvgIterations);
  benchmarkState.counters["timePerEvent"] =
      benchmark::Counter(static_cast<double>(events), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void projectReferencePlan(benchmark::State& benchmarkState, const PlanExecutionOutputs& outputs) {
  const ExampleRun reference = referenceRun();
  int64_t events = 0;
  for (auto _ : benchmarkState) {
    // A run that runs out of money has still done its work.
    events += project(reference.plan, reference, outputs).events;
  }
  countEvents(benchmarkState, events);
}

void BM_ReferencePlanWithSummaries(benchmark::State& state) {
  projectReferencePlan(state, {.emitSummaries = true, .emitFinancialSnapshots = true});
}
BENCHMARK(BM_ReferencePlanWithSummaries)->Unit(benchmark::kMillisecond);

void BM_ReferencePlanBatchMode(benchmark::State& state) {
  projectReferencePlan(state, {});
}
BENCHMARK(BM_ReferencePlanBatchMode)->Unit(benchmark::kMillisecond);

// Batch runs one after another on one set-up, as a simulation's worker makes them: the first run
// drains the event schedule, every run replays it, and the calculators' caches and the scratch
// carry over from run to run. Counts the events, settled tax years and allocations of the calling
// thread's runs; run on several threads, each thread's counts add up.
void projectRepeatedly(benchmark::State& benchmarkState, const FinancialPlanRunner& runner) {
  int64_t events = 0;
  int64_t settledYears = 0;
  RunScratch scratch;
  const int64_t allocationsBefore = kestrova::bench::allocationCount();
  for (auto _ : benchmarkState) {
    const ProjectedRun run = project(runner, {}, &scratch);
    // A run cut short would not measure the plan.
    if (run.stop) {
      benchmarkState.SkipWithError(run.stop->c_str());
      return;
    }
    events += run.events;
    settledYears += run.settledYears;
  }
  const int64_t allocations = kestrova::bench::allocationCount() - allocationsBefore;
  countEvents(benchmarkState, events);
  benchmarkState.counters["settledYears"] =
      benchmark::Counter(static_cast<double>(settledYears), benchmark::Counter::kAvgIterations);
  benchmarkState.counters["timePerSettledYear"] =
      benchmark::Counter(static_cast<double>(settledYears), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  benchmarkState.counters["projections"] =
      benchmark::Counter(static_cast<double>(benchmarkState.iterations()), benchmark::Counter::kIsRate);
  benchmarkState.counters["allocationsPerProjection"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

// One set-up of the example's plan, state and household, built once for all its runs.
struct SharedSetUp {
  explicit SharedSetUp(ExampleRun example)
      : inputs(std::move(example)),
        runner(inputs.plan, inputs.state, PlanExecutionPrecision{}, KESTROVA_RULE_PACKS, inputs.household) {}

  ExampleRun inputs;
  FinancialPlanRunner runner;
};

void projectRepeatedly(benchmark::State& benchmarkState, ExampleRun example) {
  const SharedSetUp setUp(std::move(example));
  projectRepeatedly(benchmarkState, setUp.runner);
}

// The household outside the United States: the flat calculator, and with it no minimum
// distributions and no 401(k) limit.
ExampleRun flatTaxed(ExampleRun example) {
  example.household.countryCode = "GBR";
  example.household.stateCode.reset();
  return example;
}

ExampleRun livingIn(const std::string& stateCode, ExampleRun example) {
  example.household.stateCode = stateCode;
  return example;
}

// Federal and California tax, payroll taxes, IRMAA and minimum distributions from the rule packs.
void BM_ReferencePlanFullTax(benchmark::State& state) {
  projectRepeatedly(state, referenceRun());
}
BENCHMARK(BM_ReferencePlanFullTax)->Unit(benchmark::kMillisecond);

void BM_ReferencePlanFlatTax(benchmark::State& state) {
  projectRepeatedly(state, flatTaxed(referenceRun()));
}
BENCHMARK(BM_ReferencePlanFlatTax)->Unit(benchmark::kMillisecond);

// One retiree living off a taxable account: capital gains and dividends, no wages.
void BM_RetireePlanFlatTax(benchmark::State& state) {
  projectRepeatedly(state, flatTaxed(retireeRun()));
}
BENCHMARK(BM_RetireePlanFlatTax)->Unit(benchmark::kMillisecond);

// Federal tax only: Florida has no income tax.
void BM_RetireePlanFullTaxNoStateTax(benchmark::State& state) {
  projectRepeatedly(state, livingIn("FL", retireeRun()));
}
BENCHMARK(BM_RetireePlanFullTaxNoStateTax)->Unit(benchmark::kMillisecond);

void BM_RetireePlanFullTaxWithStateTax(benchmark::State& state) {
  projectRepeatedly(state, livingIn("CA", retireeRun()));
}
BENCHMARK(BM_RetireePlanFullTaxWithStateTax)->Unit(benchmark::kMillisecond);

// Threads projecting side by side, each its own runs of one set-up built once and shared, as a
// simulation's workers do. Measured by the clock on the wall: the rate per thread should stay
// flat as threads are added, unless they contend for something.
void projectOnThreads(benchmark::State& benchmarkState, const SharedSetUp& setUp) {
  projectRepeatedly(benchmarkState, setUp.runner);
  benchmarkState.counters["projectionsPerThread"] = benchmark::Counter(
      static_cast<double>(benchmarkState.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kAvgThreads);
}

void BM_RetireePlanOnThreads(benchmark::State& state) {
  static const SharedSetUp setUp(retireeRun());
  projectOnThreads(state, setUp);
}
BENCHMARK(BM_RetireePlanOnThreads)->Unit(benchmark::kMillisecond)->ThreadRange(1, 8)->UseRealTime();

void BM_ReferencePlanOnThreads(benchmark::State& state) {
  static const SharedSetUp setUp(referenceRun());
  projectOnThreads(state, setUp);
}
BENCHMARK(BM_ReferencePlanOnThreads)->Unit(benchmark::kMillisecond)->ThreadRange(1, 8)->UseRealTime();

// The reference plan over `years` years from 2026, its flows all following inflation or none of
// them. Everyone lives to the plan's end and the salaries and the 401(k) deferral run to it
// instead of to retirement, and the markets stand still, so that every year does the same work:
// with the plan's returns the holdings outgrow the flows and later years sell holdings to pay
// their taxes.
FinancialPlan stretchedPlan(int64_t years, bool inflationAdjusted) {
  Json json = example("reference_plan.json");
  const int64_t lastYear = 2025 + years;
  json["endDate"] = fmt::format("{}-12-31", lastYear);
  for (auto& [kind, generator] : json["assumptions"].items()) {
    if (kind != "inflation") generator["params"]["value"] = 0.0;
  }
  for (const char* section : {"incomes", "expenses", "autoInvestments"}) {
    for (Json& flow : json[section]) {
      flow["inflationAdjusted"] = inflationAdjusted;
      flow.erase("endAnchor");
    }
  }
  const Json household = example("household.json");
  Json users = Json::array();
  for (const Json& user : household["users"]) {
    users.push_back({{"userId", user["id"]}, {"longevityAge", lastYear - user["birthYear"].get<int64_t>()}});
  }
  json["milestones"] = {{"users", users}};
  return FinancialPlan::decode(json).plan;
}

void projectStretchedPlan(benchmark::State& benchmarkState, int64_t years, bool inflationAdjusted) {
  const ExampleRun inputs = referenceRun();
  const FinancialPlan plan = stretchedPlan(years, inflationAdjusted);
  int64_t events = 0;
  for (auto _ : benchmarkState) {
    const ProjectedRun run = project(plan, inputs, {});
    // A run cut short would not measure its span.
    if (run.stop) {
      benchmarkState.SkipWithError(run.stop->c_str());
      return;
    }
    events += run.events;
  }
  countEvents(benchmarkState, events);
  benchmarkState.SetComplexityN(years);
}

// About the time of the same span without inflation.
void BM_StretchedPlanInflationAdjusted(benchmark::State& state) {
  projectStretchedPlan(state, state.range(0), true);
}
BENCHMARK(BM_StretchedPlanInflationAdjusted)
    ->Unit(benchmark::kMillisecond)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Complexity(benchmark::oN);

void BM_StretchedPlanFixedAmounts(benchmark::State& state) {
  projectStretchedPlan(state, state.range(0), false);
}
BENCHMARK(BM_StretchedPlanFixedAmounts)->Unit(benchmark::kMillisecond)->Arg(400);

}  // namespace
