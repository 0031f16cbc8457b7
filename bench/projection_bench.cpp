// One deterministic projection of the reference plan: time per run and per event, as the app
// runs it (with yearly summaries) and as a simulation run does (batch mode, no detail). Then the
// same projection as a simulation repeats it, taxed by the rule packs beside taxed flat. Then the
// same plan stretched over centuries: every projected year should cost the same, whether or not
// its flows follow inflation.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <cstdint>
#include <fstream>
#include <optional>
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

// One run, events and settled tax years counted, and why it stopped early, if it did.
struct ProjectedRun {
  int64_t events = 0;
  int64_t settledYears = 0;
  std::optional<std::string> stop;
};

ProjectedRun project(const FinancialPlanRunner& runner, const PlanExecutionOutputs& outputs) {
  const auto execution = runner.createExecution(outputs);
  ProjectedRun run;
  try {
    execution->processAll();
  } catch (const StateError& error) {
    run.stop = error.what();
  }
  run.events = execution->stats().processedEvents;
  run.settledYears = execution->stats().taxEvents;
  benchmark::DoNotOptimize(execution->currentEntitiesById().size());
  return run;
}

// A run on a set-up of its own, as the app makes one.
ProjectedRun project(const FinancialPlan& plan, const ReferenceRun& inputs, const PlanExecutionOutputs& outputs) {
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
  const ReferenceRun reference;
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

void BM_ReferencePlanBatchMode(benchmark::State& state) { projectReferencePlan(state, {}); }
BENCHMARK(BM_ReferencePlanBatchMode)->Unit(benchmark::kMillisecond);

// Batch runs one after another on one set-up, as a simulation makes them, so the calculators'
// caches carry over from run to run.
void projectReferencePlanRepeatedly(benchmark::State& benchmarkState, const UserAccountContext& household) {
  const ReferenceRun reference;
  const FinancialPlanRunner runner(reference.plan, reference.state, PlanExecutionPrecision{}, KESTROVA_RULE_PACKS,
                                   household);
  int64_t events = 0;
  int64_t settledYears = 0;
  for (auto _ : benchmarkState) {
    const ProjectedRun run = project(runner, {});
    events += run.events;
    settledYears += run.settledYears;
  }
  countEvents(benchmarkState, events);
  benchmarkState.counters["settledYears"] =
      benchmark::Counter(static_cast<double>(settledYears), benchmark::Counter::kAvgIterations);
  benchmarkState.counters["timePerSettledYear"] =
      benchmark::Counter(static_cast<double>(settledYears), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  benchmarkState.counters["projections"] =
      benchmark::Counter(static_cast<double>(benchmarkState.iterations()), benchmark::Counter::kIsRate);
}

// Federal and California tax, payroll taxes, IRMAA and minimum distributions from the rule packs.
void BM_ReferencePlanFullTax(benchmark::State& state) {
  projectReferencePlanRepeatedly(state, ReferenceRun().household);
}
BENCHMARK(BM_ReferencePlanFullTax)->Unit(benchmark::kMillisecond);

// The same household outside the United States: the flat calculator, and with it no minimum
// distributions and no 401(k) limit.
void BM_ReferencePlanFlatTax(benchmark::State& state) {
  UserAccountContext household = ReferenceRun().household;
  household.countryCode = "GBR";
  household.stateCode.reset();
  projectReferencePlanRepeatedly(state, household);
}
BENCHMARK(BM_ReferencePlanFlatTax)->Unit(benchmark::kMillisecond);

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
  const ReferenceRun inputs;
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
void BM_StretchedPlanInflationAdjusted(benchmark::State& state) { projectStretchedPlan(state, state.range(0), true); }
BENCHMARK(BM_StretchedPlanInflationAdjusted)
    ->Unit(benchmark::kMillisecond)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Complexity(benchmark::oN);

void BM_StretchedPlanFixedAmounts(benchmark::State& state) { projectStretchedPlan(state, state.range(0), false); }
BENCHMARK(BM_StretchedPlanFixedAmounts)->Unit(benchmark::kMillisecond)->Arg(400);

}  // namespace
