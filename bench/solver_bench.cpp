// The four questions of "Find Answers" (highest spending, earliest retirement, lowest savings rate,
// lowest stock return) on the reference plan and on quick inputs, answered by single projections
// and by 500-run random-market simulations per candidate: wall time, candidate evaluations and
// simulation runs per solve.
#include <benchmark/benchmark.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/api/plan_solver.h"
#include "engine/base/json.h"
#include "engine/solver/monthly_spending_variable.h"
#include "engine/solver/retirement_date_variable.h"
#include "engine/solver/savings_rate_variable.h"
#include "engine/solver/total_stock_return_variable.h"
#include "engine/state/date_anchor.h"
#include "source_paths.h"

namespace {

using namespace kestrova::engine;

Json example(const std::string& name) {
  std::ifstream file(std::string(KESTROVA_TOOLS_EXAMPLES) + "/" + name);
  return Json::parse(file);
}

// Both subjects below fill this by position, so a field added or moved here must be moved in both
// lists too; two of the doubles at the end could swap places without a compile error.
struct Subject {
  FinancialPlanPtr plan;  // null for quick inputs
  CurrentFinancialState state;
  std::optional<UserAccountContext> household;
  SolverPlanSource source;
  // The ids the questions name.
  std::string retiree;
  std::vector<std::string> spending;
  std::vector<std::string> savingsRules;
  // The quick subject repeats the 120'000 given to its primary person, so the two have to change
  // together.
  double earnedIncome;
  double dividendYield;
  double growth;
};

// Decoded on the first call and kept, so the files are read before solve() enters its timed loop,
// and later benchmarks on this subject share one plan.
const Subject& referencePlan() {
  static const Subject subject{
      std::make_shared<const FinancialPlan>(FinancialPlan::decode(example("reference_plan.json")).plan),
      CurrentFinancialState::fromJson(example("state.json"), DateTime::utc(2026, 1, 1)),
      UserAccountContext::fromJson(example("household.json")),
      ExistingPlanSource{},
      "alex",
      {"living"},
      {"alex-401k-deferral"},
      205'000,
      0.018,
      0.06};
  return subject;
}

// There is no plan document here: the plan stays null, which requestFor() tests, and the numbers
// travel in the plan source. The ids at the end appear nowhere in the inputs, so they have to
// agree with the plan the engine makes from them.
const Subject& quickInputs() {
  static const Subject subject = [] {
    QuickPlanInputs inputs;
    inputs.primary = QuickPlanPersonInputs{45, 120'000, 20'000, 62, std::nullopt, std::nullopt, std::nullopt};
    inputs.totalSavings = 400'000;
    inputs.annualSpending = 60'000;
    inputs.stateCode = "CA";
    inputs.planId = "solver-quick-plan-session";
    inputs.planName = "Plan from Solve";
    return Subject{nullptr,
                   CurrentFinancialState::empty(DateTime::utc(2026, 1, 1)),
                   std::nullopt,
                   QuickInputsPlanSource{inputs},
                   "quick-primary",
                   {"quick-living-expense"},
                   {"quick-contribution-primary-pretax", "quick-contribution-primary-taxable"},
                   120'000,
                   0.035,
                   0.065};
  }();
  return subject;
}

enum class Question { spending, retirement, savings, stockReturn };

// The question picks the variable and the direction of the search; the simulator picks the
// constraint and whether random rates apply. No run count is set here, so the 500 in the benchmark
// names rests on the request's own default.
SolverRequest requestFor(const Subject& subject, Question question, SolverSimulator simulator) {
  const bool simulated = simulator != SolverSimulator::deterministic;
  SolverRequest request;
  request.planSource = subject.source;
  request.objective = SolverObjective::minFeasible;
  switch (question) {
    case Question::spending:
      request.objective = SolverObjective::maxFeasible;
      request.variable =
          std::make_shared<MonthlySpendingVariable>(subject.spending, SolverDomain{0, 15'000, 100, "$/month"});
      break;
    case Question::retirement:
      // The domain holds doubles, so dates travel as month indexes and a step of 1 is one calendar
      // month: January 2027 to December 2060 covers 408 months.
      request.variable = std::make_shared<RetirementDateVariable>(
          subject.retiree,
          SolverDomain{double(calendarMonthIndex(2027, 1)), double(calendarMonthIndex(2060, 12)), 1, "calendarMonth"});
      break;
    case Question::savings:
      request.variable = std::make_shared<SavingsRateVariable>(
          subject.savingsRules, subject.spending, subject.earnedIncome, SolverDomain{0, 0.5, 0.005, "rate"});
      break;
    case Question::stockReturn:
      // A spread has a meaning only when returns are drawn at random, so a single projection gets
      // none. The 0.16 repeats the capitalGrowthRate deviation set further down.
      request.variable = std::make_shared<TotalStockReturnVariable>(
          subject.dividendYield, subject.growth, simulated ? std::optional(0.16) : std::nullopt,
          SolverDomain{0, 0.2, 0.001, "annual total stock return"});
      break;
  }
  // A single projection either lasts or does not, while a simulation gives a share of runs: of 500
  // runs, 0.9 asks for 450 successes.
  if (simulated) {
    request.constraints = {MinSuccessRate{"success", 0.9}};
  } else {
    request.constraints = {ProjectionNeverDepletes{"lasts"}};
  }
  request.evaluation.simulator = simulator;
  if (simulated && subject.plan) {
    const auto random = [](double mean, double stdDev) {
      return Json{{"type", "random"}, {"params", {{"mean", mean}, {"stdDev", stdDev}}}};
    };
    // This assignment replaces the whole object, so it has to come before parallelismCap is added.
    // Quick inputs skip it, and only the cap is set for them.
    request.evaluation.simulatorParams = {
        {"assumptions", {{"capitalGrowthRate", random(0.06, 0.16)}, {"inflation", random(0.025, 0.01)}}}};
  }
  // One worker per core of the 8-core machine the aims are set for.
  if (simulated) request.evaluation.simulatorParams["parallelismCap"] = 8;
  request.evaluation.criteria = {SimulationCriterionConfig{"funds", SimulationCriterionType::neverOutOfFunds, {}}};
  request.evaluation.parallelism = 8;
  request.options.determineDomainAutomatically = true;
  // A fixed seed lets repeated solves start from the same random numbers, so that their
  // evaluations and runs can be compared.
  request.options.baseSeed = 20'260'101;
  return request;
}

void solve(benchmark::State& state, const Subject& subject, Question question, SolverSimulator simulator) {
  const PlanSolver solver(std::string(KESTROVA_RULE_PACKS));
  const SolverRequest request = requestFor(subject, question, simulator);
  SolverResult result;
  for (auto _ : state) {
    result = solver.solve(request, subject.plan, subject.state, subject.household);
  }
  // These two statuses leave no solve to report. Any other status, even one without an answer,
  // still fills the counters, with -1 as the answer, and the label tells which status it was.
  if (result.status == SolverStatus::invalidRequest || result.status == SolverStatus::evaluationFailed) {
    state.SkipWithError(result.warnings.front().c_str());
    return;
  }
  state.counters["evaluations"] = double(result.diagnostics.evaluations);
  state.counters["runs"] = double(result.diagnostics.executedRuns);
  state.counters["answer"] = result.answer.value_or(-1);
  state.SetLabel(std::string(jsonName(result.status)));
}

// The constructor runs before main(), so the benchmarks are registered by the time the library
// looks for them: 2 subjects, 4 questions and 2 simulators make 16, with names such as
// Solve/Quick/Retirement/Random500.
const struct Registration {
  Registration() {
    const std::pair<const char*, Question> questions[] = {{"Spending", Question::spending},
                                                          {"Retirement", Question::retirement},
                                                          {"SavingsRate", Question::savings},
                                                          {"StockReturn", Question::stockReturn}};
    // Holds the functions and not their results, so that no file is read while static objects are
    // still being set up.
    const std::pair<const char*, std::function<const Subject&()>> subjects[] = {{"Reference", referencePlan},
                                                                                {"Quick", quickInputs}};
    const std::pair<const char*, SolverSimulator> simulators[] = {{"Deterministic", SolverSimulator::deterministic},
                                                                  {"Random500", SolverSimulator::randomAnnualRate}};
    for (const auto& [subjectName, subject] : subjects) {
      for (const auto& [questionName, question] : questions) {
        for (const auto& [simulatorName, simulator] : simulators) {
          const std::string name = std::string("Solve/") + subjectName + "/" + questionName + "/" + simulatorName;
          // The captures copy the loop's values, because the bindings refer to arrays that are
          // gone once the constructor returns, and the benchmark runs later.
          benchmark::RegisterBenchmark(name.c_str(),
                                       [subject = subject, question = question, simulator = simulator](
                                           benchmark::State& state) { solve(state, subject(), question, simulator); })
              ->Iterations(1)
              ->Unit(benchmark::kMillisecond)
              ->UseRealTime();
        }
      }
    }
  }
} registration;

}  // namespace
