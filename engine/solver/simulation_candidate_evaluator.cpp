/*
 * Judges one candidate at a time by simulating the plan it produces. The candidate goes through
 * the request's variable to give a changed plan, a simulation request is built around it, the
 * runner returns metrics, and the constraints are checked against those. The seed and the base
 * assumption overrides are settled once at construction, so candidates differ only by what the
 * variable changes. Run totals build up across calls, and the path count must stay the same from
 * one full evaluation to the next. A separate run can measure a success rate for an answer found
 * by a single projection.
 */
#include "engine/solver/simulation_candidate_evaluator.h"

#include <chrono>
#include <random>
#include <string>

#include "engine/base/errors.h"
#include "engine/solver/solver_assumption_resolution.h"

namespace kestrova::engine {

namespace {

// Counts and sample messages are both looked up under this key, so the two lookups must share one
// spelling.
constexpr std::string_view runExceptionReason = "run_exception";

// Without a given seed, one is drawn from 0 to 2^30 - 1, both ends included. The constructor calls
// this once and keeps the result; drawing again for each request would give candidates different
// random paths.
int64_t resolveBaseSeed(const SolverSearchOptions& options) {
  if (options.baseSeed) return *options.baseSeed;
  std::random_device device;
  return std::uniform_int_distribution<int64_t>(0, (int64_t{1} << 30) - 1)(device);
}

std::vector<AssumptionGeneratorPtr> concatenated(std::vector<AssumptionGeneratorPtr> first,
                                                 const std::vector<AssumptionGeneratorPtr>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// A never-depletes constraint in place of each success-rate one: a single projection cannot
// measure a rate.
std::vector<SolverConstraint> preSolveConstraints(const std::vector<SolverConstraint>& constraints) {
  std::vector<SolverConstraint> judged;
  judged.reserve(constraints.size());
  for (const auto& constraint : constraints) {
    if (const auto* rate = std::get_if<MinSuccessRate>(&constraint)) {
      // The replacement keeps the id of the original constraint and its place in the list, so
      // results still line up with the request.
      judged.emplace_back(ProjectionNeverDepletes{rate->id});
    } else {
      judged.push_back(constraint);
    }
  }
  return judged;
}

// The prefixes keep the groups apart in one flat map, so a criterion and a failure category of the
// same name do not overwrite each other.
OrderedMap<std::string, double> outcomeMetrics(const SimulationMetrics& metrics) {
  OrderedMap<std::string, double> values;
  values.insertOrAssign("successRate", metrics.successRate);
  for (const auto& [percentile, value] : metrics.finalNetWorthPercentiles) {
    values.insertOrAssign("finalNetWorthP" + percentile, value);
  }
  for (const auto& [criterion, rate] : metrics.criterionPassRate) {
    values.insertOrAssign("criterionPassRate." + criterion, rate);
  }
  for (const auto& [category, count] : metrics.fundingFailureCountsByCategory) {
    values.insertOrAssign("fundingFailureCount." + category, static_cast<double>(count));
  }
  return values;
}

}  // namespace

SimulationScenarioFactoryType toFactoryType(SolverSimulator simulator) {
  // There is no default case, so compilers that check enum switches can point out a new simulator
  // that is not handled. An unresolved simulator leaves the switch and throws.
  switch (simulator) {
    case SolverSimulator::deterministic: return SimulationScenarioFactoryType::deterministic;
    case SolverSimulator::randomAnnualRate: return SimulationScenarioFactoryType::randomAnnualRate;
    case SolverSimulator::historicalBlockBootstrap: return SimulationScenarioFactoryType::historicalBlockBootstrap;
    case SolverSimulator::infer: break;
  }
  throw StateError(
      "SolverSimulator.infer must be resolved to a concrete simulator before building a SimulationRequest");
}

// The parameters are moved into members first, so the seed and the overrides are computed from
// plan_ and request_; the plan and request parameters are already emptied by then. Members are
// initialized in the order the class declares them, so plan_ and request_ must stay declared ahead
// of what is derived from them.
SimulationCandidateEvaluator::SimulationCandidateEvaluator(FinancialPlanPtr plan, CurrentFinancialState state,
                                                           SolverRequest request, SolverSimulator simulator,
                                                           std::optional<UserAccountContext> userContext,
                                                           std::optional<double> baselineFreeCashFlow,
                                                           SolverSimulationRunner& runner)
    : plan_(std::move(plan)),
      state_(std::move(state)),
      request_(std::move(request)),
      simulator_(simulator),
      userContext_(std::move(userContext)),
      baselineFreeCashFlow_(baselineFreeCashFlow),
      runner_(runner),
      baseSeed_(resolveBaseSeed(request_.options)),
      deterministicOverrides_(
          concatenated(deterministicAssumptionOverrides(*plan_),
                       deterministicFactoryAssumptionOverrides(request_.evaluation.simulatorParams, plan_->startDate))),
      historicalOverrides_(historicalAssumptionOverrides(*plan_, request_.evaluation.simulatorParams)) {}

// The simulator is passed in because it can differ from simulator_: the pre-solve and the
// achieved-rate run use another one. The baseline is the same for every candidate.
SolverMutation SimulationCandidateEvaluator::applyCandidate(double candidate, SolverSimulator simulator) const {
  return request_.variable->apply(SolverMutationContext{plan_, simulator, userContext_, baselineFreeCashFlow_},
                                  candidate);
}

SolverCandidateOutcome SimulationCandidateEvaluator::evaluate(double candidate, SolverStage stage) {
  // The pre-solve replaces the chosen simulator with a single deterministic projection; the other
  // stages use the simulator of the solve.
  const SolverSimulator simulator = stage == SolverStage::preSolve ? SolverSimulator::deterministic : simulator_;
  const SolverMutation mutation = applyCandidate(candidate, simulator);
  const SimulationRequest request = buildRequest(simulator, stage, mutation.assumptionOverrides);

  // Only the run itself is timed, not the making of the plan or the request.
  const auto started = std::chrono::steady_clock::now();
  const SimulationMetrics metrics = runner_.run(state_, mutation.plan, request, userContext_);
  const auto elapsed = std::chrono::steady_clock::now() - started;
  // Counted before the error check, so the runs of a candidate that fails below are still included
  // in the total.
  executedRuns_ += metrics.totalRuns;

  // One path that ended in an exception is enough to give up the candidate: its metrics would not
  // describe all the paths. A null result means that no such error was reported.
  if (const int64_t* errors = metrics.executionErrorCountsByReason.find(std::string(runExceptionReason));
      errors && *errors > 0) {
    std::string message = std::to_string(*errors) + " simulation path(s) reported run_exception";
    if (const std::string* sample = metrics.executionErrorSamplesByReason.find(std::string(runExceptionReason))) {
      message += ": " + *sample;
    }
    throw SolverCandidateEvaluationException(candidate, stage, std::move(message));
  }
  // A pre-solve has one path. Recording that 1 would make a following stage with, say, 500 paths
  // look like a change in the middle of the solve.
  if (stage != SolverStage::preSolve) recordRunCount(metrics.totalRuns);

  const SolverEvaluation evaluation = SolverEvaluation::fromMetrics(candidate, metrics);
  SolverCandidateOutcome outcome;
  // Starts true, so a candidate without constraints counts as feasible.
  outcome.feasible = true;
  const auto constraints =
      stage == SolverStage::preSolve ? preSolveConstraints(request_.constraints) : request_.constraints;
  // The loop goes on after a constraint fails, so the outcome holds a result for each one and not
  // just the first failure.
  for (const auto& constraint : constraints) {
    outcome.constraintResults.push_back(evaluateConstraint(constraint, evaluation));
    outcome.feasible = outcome.feasible && outcome.constraintResults.back().satisfied;
  }
  outcome.metrics = outcomeMetrics(metrics);
  // Fractions of a millisecond are cut off, so a run of 0.9 ms is reported as 0.
  outcome.elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
  return outcome;
}

// Candidate runs and the achieved-rate run both take their settings from here, which gives them
// the same seed, criteria and percentiles.
SimulationRequest SimulationCandidateEvaluator::requestFor(SimulationScenario scenario,
                                                           bool retainYearlyNetWorth) const {
  SimulationRequest request;
  request.scenario = std::move(scenario);
  request.criteria = request_.evaluation.criteria;
  request.percentiles = {10.0, 25.0, 50.0, 75.0, 90.0};
  request.execution.parallelism = request_.evaluation.parallelism;
  request.execution.precision = request_.evaluation.precision;
  request.execution.executionModel = SimulationExecutionModel::isolate;
  request.execution.retainRunSnapshots = false;
  request.execution.retainRunSummaries = false;
  request.execution.retainYearlyNetWorth = retainYearlyNetWorth;
  request.baseSeed = baseSeed_;
  return request;
}

SimulationRequest SimulationCandidateEvaluator::buildRequest(
    SolverSimulator simulator, SolverStage stage,
    const std::optional<std::vector<AssumptionGeneratorPtr>>& candidateOverrides) const {
  std::vector<AssumptionGeneratorPtr> overrides;
  // The random annual rate simulator matches neither line and starts with an empty list.
  if (simulator == SolverSimulator::deterministic) overrides = deterministicOverrides_;
  if (simulator == SolverSimulator::historicalBlockBootstrap) overrides = historicalOverrides_;
  // The candidate's overrides go after the base ones; keep this order when adding another source.
  if (candidateOverrides) overrides = concatenated(std::move(overrides), *candidateOverrides);

  const bool deterministic = simulator == SolverSimulator::deterministic;
  SimulationScenario scenario;
  scenario.id = "solver";
  scenario.name = "Solver candidate";
  scenario.factoryType = toFactoryType(simulator);
  // The simulator parameters already went into the deterministic overrides in the constructor, so
  // a deterministic scenario gets an empty object here.
  scenario.factoryParams =
      SimulationFactoryParams::fromJson(deterministic ? Json::object() : request_.evaluation.simulatorParams);
  scenario.assumptionOverrides = assumptionOverridesToJson(overrides);
  scenario.runCount = deterministic ? 1 : request_.evaluation.stochasticRunCount();
  // Yearly net worth is kept only for the verify stage, which spares the search stages that data.
  return requestFor(std::move(scenario), stage == SolverStage::verify);
}

// Builds the request that evaluate would use for this candidate at the verify stage, but runs
// nothing and leaves the run totals alone.
SimulationRequest SimulationCandidateEvaluator::buildAnswerSimulationRequest(double candidate) const {
  return buildRequest(simulator_, SolverStage::verify, applyCandidate(candidate, simulator_).assumptionOverrides);
}

std::optional<double> SimulationCandidateEvaluator::measureAchievedSuccessRate(double candidate) {
  // Applies only to a deterministic solve whose plan or parameters produced overrides; otherwise
  // nothing is run and no request is stored.
  if (simulator_ != SolverSimulator::deterministic || deterministicOverrides_.empty()) return std::nullopt;
  const SolverMutation mutation = applyCandidate(candidate, SolverSimulator::randomAnnualRate);

  SimulationScenario scenario;
  scenario.id = "solver-achieved";
  scenario.name = "Achieved success rate at the answer";
  scenario.factoryType = SimulationScenarioFactoryType::randomAnnualRate;
  scenario.factoryParams = SimulationFactoryParams::fromJson(request_.evaluation.simulatorParams);
  // Only the candidate's own overrides are used. The deterministic ones belong to the single
  // projection and stay out of this random run.
  scenario.assumptionOverrides =
      assumptionOverridesToJson(mutation.assumptionOverrides.value_or(std::vector<AssumptionGeneratorPtr>{}));
  scenario.runCount = request_.evaluation.stochasticRunCount();
  // Stored before the run, so the request remains available even if the runner throws.
  achievedRateRequest_ = requestFor(std::move(scenario), false);

  const SimulationMetrics metrics = runner_.run(state_, mutation.plan, *achievedRateRequest_, userContext_);
  // The runs are added to the total but not passed to recordRunCount: the solve itself recorded 1
  // path, and a larger count here would be refused as a change.
  executedRuns_ += metrics.totalRuns;
  return metrics.successRate;
}

// The first count becomes the reference. After 500, another 500 passes and 400 throws.
void SimulationCandidateEvaluator::recordRunCount(int64_t runs) {
  if (!recordedRunCount_) {
    recordedRunCount_ = runs;
    return;
  }
  if (*recordedRunCount_ != runs) {
    throw StateError("Run count changed mid-solve, from " + std::to_string(*recordedRunCount_) + " to " +
                     std::to_string(runs) +
                     ". Candidates evaluated at different run counts are not comparable and stable run indices are "
                     "required for per-path pruning.");
  }
}

}  // namespace kestrova::engine
