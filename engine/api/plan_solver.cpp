/*
 * Searches one variable of a plan for the best value that meets the request's constraints.
 * PlanSolver::solve settles the inputs first: it takes or builds the plan, resolves its date
 * anchors, sets the starting range and validates. It then hands them to a Solve, which holds the
 * state of that one call. Solve may first narrow the range by single projections, then runs search
 * passes, each with a fresh evaluator, and widens an automatic range while the answer sits at an
 * edge that can move. Counters, trace and warnings add up over the passes into one result.
 */
#include "engine/api/plan_solver.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "engine/api/solver_baseline_free_cash_flow.h"
#include "engine/base/errors.h"
#include "engine/plan/anchor_resolution.h"
#include "engine/runner/schedule/plan_run_window.h"
#include "engine/solver/automatic_domain_discovery.h"
#include "engine/solver/quick_plan_build_result.h"
#include "engine/solver/savings_rate_variable.h"
#include "engine/solver/simulation_candidate_evaluator.h"
#include "engine/solver/solver_assumption_resolution.h"
#include "engine/solver/solver_grid.h"
#include "engine/solver/solver_search.h"
#include "engine/solver/solver_simulation_runner.h"

namespace kestrova::engine {

namespace {

constexpr std::string_view missingPlanMessage =
    "solver.plan and solver.currentFinancialState are required for an existingPlan source";

// What every result of one solve refers to.
struct SolveSubject {
  // Null until a plan is known: an existing-plan request may come without one, and quick inputs
  // may fail to build. Only invalidRequest copes with null; the code that runs later dereferences
  // it.
  FinancialPlanPtr plan;
  CurrentFinancialState state;
  std::optional<UserAccountContext> household;
  std::optional<ResolvedQuickPlanInputs> quickInputs;
  // Set only when the variable is a savings rate; for other variables it stays empty.
  std::optional<double> baseline;
};

// Builds the answer to a request that is refused before or between passes. The assumptions are
// resolved under an empty constraint list, so they are the plan's own, and stay at their defaults
// without a plan. Trace and diagnostics stay at their defaults too, even when earlier passes have
// run.
SolverResult invalidRequest(const SolveSubject& subject, const std::exception& error, SolverSimulator simulator) {
  SolverResult result;
  result.status = SolverStatus::invalidRequest;
  result.warnings = {error.what()};
  if (subject.plan) result.assumptions = resolveSolverAssumptions({}, *subject.plan);
  result.resolvedSimulator = simulator;
  result.resolvedPlan = subject.plan;
  result.currentFinancialState = subject.state;
  result.resolvedUserContext = subject.household;
  result.resolvedQuickInputs = subject.quickInputs;
  return result;
}

// The counters a failed solve had reached.
struct FailureCounters {
  std::vector<SolverIteration> trace;
  int64_t evaluations = 0;
  int64_t cacheHits = 0;
  int64_t elapsedMs = 0;
  int64_t executedRuns = 0;
  int64_t resolvedRunCount = 0;
  std::optional<int64_t> baseSeed;
};

// Builds the answer when a candidate could not be evaluated. Unlike invalidRequest it needs a
// non-null plan, resolves the assumptions under the request's constraints, and reports the work
// done so far.
SolverResult evaluationFailed(const SolveSubject& subject, const SolverCandidateEvaluationException& error,
                              const SolverRequest& request, SolverSimulator simulator, FailureCounters counters) {
  SolverResult result;
  result.status = SolverStatus::evaluationFailed;
  result.warnings = {error.what()};
  result.assumptions =
      resolveSolverAssumptions(request.constraints, *subject.plan, {}, request.evaluation.simulatorParams);
  result.resolvedSimulator = simulator;
  result.resolvedRunCount = counters.resolvedRunCount;
  result.trace = std::move(counters.trace);
  result.diagnostics = SolverDiagnostics{
      counters.evaluations, counters.cacheHits, counters.elapsedMs, counters.baseSeed, false, counters.executedRuns};
  result.resolvedPlan = subject.plan;
  result.currentFinancialState = subject.state;
  result.resolvedUserContext = subject.household;
  result.resolvedQuickInputs = subject.quickInputs;
  result.baselineFreeCashFlow = subject.baseline;
  return result;
}

// Quick inputs are evaluated on the markets their own assumptions describe, under whatever the
// request lays over them.
SolverRequest withQuickEvaluationDefaults(const SolverRequest& request, const Json& randomFactoryParams,
                                          SolverSimulator simulator) {
  // The simulator picks the base layer: bootstrap takes the historical defaults, random rates take
  // the parameters of the quick build, and any other simulator starts empty, so that only the
  // request's own keys remain.
  Json params = Json::object();
  if (simulator == SolverSimulator::historicalBlockBootstrap) params = defaultHistoricalSimulationFactoryParams();
  if (simulator == SolverSimulator::randomAnnualRate) params = randomFactoryParams;
  for (const auto& [key, value] : request.evaluation.simulatorParams.items()) {
    // Assumptions are merged key by key, while other parameters are replaced whole. If the
    // defaults hold bondYield and inflation and the request gives only inflation, bondYield
    // survives. The merge is one level deep, so the request's inflation object replaces the
    // default one entirely.
    if (key == "assumptions" && value.is_object() && params.contains(key) && params[key].is_object()) {
      params[key].update(value);
    } else {
      params[key] = value;
    }
  }
  SolverEvaluationSettings evaluation;
  evaluation.simulator = request.evaluation.simulator;
  evaluation.simulatorParams = std::move(params);
  evaluation.runCount = request.evaluation.runCount;
  evaluation.criteria = request.evaluation.criteria;
  evaluation.precision = request.evaluation.precision;
  evaluation.parallelism = request.evaluation.parallelism;
  SolverRequest rebuilt = request;
  rebuilt.evaluation = std::move(evaluation);
  return rebuilt;
}

// Keeps the order of first appearance. Several passes can raise the same code, and the result
// should list it once.
void addOnce(std::vector<std::string>& warnings, const std::string& code) {
  if (std::find(warnings.begin(), warnings.end(), code) == warnings.end()) warnings.push_back(code);
}

bool holds(const std::vector<std::string>& warnings, std::string_view code) {
  return std::find(warnings.begin(), warnings.end(), code) != warnings.end();
}

// One solve, from the resolved plan to its result.
class Solve {
 public:
  // The runner, the token and the callback are kept by reference or pointer, so they must outlive
  // this object. The request and the subject are owned, because the passes rewrite the request.
  Solve(SolverRequest request, SolveSubject subject, SolverSimulator simulator, SolverSimulationRunner& runner,
        const SolverCancellationToken* token, const SolverProgressCallback& onProgress)
      : request_(std::move(request)),
        subject_(std::move(subject)),
        simulator_(simulator),
        runner_(runner),
        token_(token),
        onProgress_(onProgress) {}

  // Call it once: assemble moves the trace out of the object. Each turn of the loop searches one
  // range; a fixed range gets exactly one turn, an automatic one goes on until it is settled,
  // cannot widen, or the solve is cancelled.
  SolverResult run(std::vector<std::string> quickWarnings) {
    // A deterministic search already evaluates by single projections, so finding the range with
    // them beforehand would gain nothing.
    if (automatic() && simulator_ != SolverSimulator::deterministic) {
      if (auto failed = discover()) return std::move(*failed);
    }
    std::unique_ptr<SimulationCandidateEvaluator> evaluator;
    SolverSearchOutcome last;
    while (true) {
      // The evaluator is built from request_, which nextPass replaces, so each pass needs a new
      // one. It also counts its own runs from zero.
      evaluator = newEvaluator();
      const SolverDomain domain = request_.variable->domain();
      domain.validate();
      // Tells the search whether a pass could follow this one: a fixed range is final, and so is
      // an automatic one whose favourable edge cannot move any further.
      const bool finalDomain =
          !automatic() || !request_.variable->expandedAutomaticDomain(context(), favourableEdge(request_.objective));
      try {
        last = SolverSearch(SolverSearchInputs{.grid = SolverGrid(domain),
                                               .objective = request_.objective,
                                               .options = request_.options,
                                               .evaluator = *evaluator,
                                               .cancellationToken = token_,
                                               .onProgress = onProgress_,
                                               .seedCandidate = seed_,
                                               .valueCache = valueCache_,
                                               .lowerAnchor = lowerAnchor_,
                                               .upperAnchor = upperAnchor_,
                                               .skipPreSolve = skipPreSolve_,
                                               .finalDomain = finalDomain})
                   .run();
      } catch (const SolverCandidateEvaluationException& error) {
        // The failing pass never returned an outcome, so the trace and counters are those of the
        // work before it. Its runs are known to the evaluator alone and are added here.
        return evaluationFailed(
            subject_, error, request_, simulator_,
            FailureCounters{trace_, evaluations_, cacheHits_, elapsedMs_, executedRuns_ + evaluator->executedRuns(),
                            evaluator->recordedRunCount().value_or(0), evaluator->baseSeed()});
      }
      // Must come before widerDomain, which reads the warnings gathered here.
      absorb(last);
      if (!automatic()) break;
      const auto wider = widerDomain(last.status);
      // When cancelled, last still holds the finished pass, and assemble reports that instead of
      // starting another.
      if (!wider || (token_ && token_->isCancelled())) break;
      if (auto invalid = nextPass(*wider, last, *evaluator)) return std::move(*invalid);
    }
    return assemble(last, *evaluator, std::move(quickWarnings));
  }

 private:
  bool automatic() const { return request_.options.determineDomainAutomatically; }

  SolverMutationContext context() const {
    return SolverMutationContext{subject_.plan, simulator_, subject_.household, subject_.baseline};
  }

  std::unique_ptr<SimulationCandidateEvaluator> newEvaluator() const {
    return std::make_unique<SimulationCandidateEvaluator>(subject_.plan, subject_.state, request_, simulator_,
                                                          subject_.household, subject_.baseline, runner_);
  }

  // Keeps a seed the request gave, and otherwise fixes the one this evaluator used. Later
  // evaluators then share it; with a different seed, values carried over from earlier passes could
  // not be compared with new ones.
  SolverSearchOptions pinnedOptions(const SimulationCandidateEvaluator& evaluator) const {
    return request_.options.baseSeed ? request_.options : request_.options.copyWith(evaluator.baseSeed());
  }

  // Needed after each change of the variable, since solve() validated only the request it started
  // with. Returns nothing when the request is still good.
  std::optional<SolverResult> revalidate() {
    try {
      request_.validate(subject_.plan, subject_.household);
      return std::nullopt;
    } catch (const ArgumentError& error) {
      return invalidRequest(subject_, error, simulator_);
    }
  }

  // Single projections find the region of the boundary before any simulation runs.
  std::optional<SolverResult> discover() {
    // Returns a result only on failure. If a projection fails, the outcome was never assigned, so
    // nothing but the executed runs can be reported.
    auto evaluator = newEvaluator();
    AutomaticDomainDiscoveryOutcome found;
    try {
      found = discoverAutomaticDomain(AutomaticDomainDiscoveryInputs{request_.variable, request_.objective, context(),
                                                                     *evaluator, token_, onProgress_});
    } catch (const SolverCandidateEvaluationException& error) {
      return evaluationFailed(subject_, error, request_, simulator_,
                              FailureCounters{.executedRuns = evaluator->executedRuns()});
    }
    // The discovered range replaces the initial one, and the seed is fixed before the first
    // simulated pass.
    request_ = request_.copyWith(found.variable, pinnedOptions(*evaluator));
    // The projections open the trace, so the iterations of the search are numbered after them.
    // They count as executed runs but not in evaluations_, which absorb alone raises.
    trace_ = std::move(found.trace);
    cacheHits_ = found.cacheHits;
    elapsedMs_ = found.elapsedMs;
    executedRuns_ = evaluator->executedRuns();
    seed_ = found.seedCandidate;
    lowerAnchor_ = found.feasibleAnchor;
    upperAnchor_ = found.infeasibleAnchor;
    // The projections have just been made, so the search need not make its own before simulating.
    skipPreSolve_ = true;
    return revalidate();
  }

  void absorb(const SolverSearchOutcome& pass) {
    for (SolverIteration iteration : pass.trace) {
      // Each pass numbers its iterations from its own start. Renumbering by the current length
      // keeps the whole trace gap-free: with five entries held, the next one gets index 5.
      iteration.index = static_cast<int64_t>(trace_.size());
      trace_.push_back(std::move(iteration));
    }
    for (const auto& warning : pass.warnings) addOnce(warnings_, warning);
    evaluations_ += pass.diagnostics.evaluations;
    cacheHits_ += pass.diagnostics.cacheHits;
    elapsedMs_ += pass.diagnostics.elapsedMs;
  }

  // The range of the next pass while the answer sits at an edge that can still move.
  std::optional<SolverDomain> widerDomain(SolverStatus status) const {
    // Moving an edge assumes that feasibility changes only once along the range. A warning from
    // any pass so far says it does not, so widening stops for good.
    if (holds(warnings_, SolverResult::nonMonotonicWarning)) return std::nullopt;
    if (status == SolverStatus::feasibleAtBound) {
      // The best value was still feasible, so a better one may lie beyond the favourable edge. A
      // maximum that is feasible all over [0, 1000] can go on in [0, 2000]. An empty return means
      // the edge cannot move.
      return request_.variable->expandedAutomaticDomain(context(), favourableEdge(request_.objective));
    }
    if (status == SolverStatus::infeasibleEverywhere) {
      // Nothing in the range was feasible, so the search has to move the other way, towards easier
      // values.
      return request_.variable->expandedAutomaticDomain(context(), unfavourableEdge(request_.objective));
    }
    return std::nullopt;
  }

  std::optional<SolverResult> nextPass(const SolverDomain& wider, const SolverSearchOutcome& pass,
                                       const SimulationCandidateEvaluator& evaluator) {
    request_ = request_.copyWith(request_.variable->withDomain(wider), pinnedOptions(evaluator));
    // Starts from a candidate the finished pass already knows: its answer if it had one, otherwise
    // the first infeasible value.
    seed_ = pass.answer ? pass.answer : pass.bracket.firstInfeasible;
    wider.validate();
    const OrientedSolverGrid grid(SolverGrid(wider), request_.objective);
    // Lower and upper follow the grid's order under the objective, not the size of the numbers:
    // discover fills the same fields with the feasible and the infeasible anchor. For a maximum
    // over [0, 2000] the lower anchor is 0.
    lowerAnchor_ = grid.valueAt(0);
    upperAnchor_ = grid.valueAt(grid.lastSearchIndex());
    skipPreSolve_ = true;
    // The loop is about to replace this evaluator, so its runs are saved now. The last evaluator's
    // runs are added in assemble, and each run is counted once.
    executedRuns_ += evaluator.executedRuns();
    return revalidate();
  }

  SolverResult assemble(const SolverSearchOutcome& last, SimulationCandidateEvaluator& evaluator,
                        std::vector<std::string> quickWarnings) {
    std::optional<SolverMutation> mutation;
    // Without an answer there is no mutation, and the result shows the plan as it was resolved.
    if (last.answer) mutation = request_.variable->apply(context(), *last.answer);
    const bool deterministicAnswer = last.answer && simulator_ == SolverSimulator::deterministic;

    SolverResult result;
    if (deterministicAnswer) {
      // Measured before the diagnostics below read the executed runs from the same evaluator. Only
      // a deterministic answer needs this, since the other simulators already search with many
      // runs.
      result.achievedSuccessRate = evaluator.measureAchievedSuccessRate(*last.answer);
      result.achievedRateSimulationRequest = evaluator.achievedRateRequest();
    }
    result.status = last.status;
    if (last.answer) {
      result.answer = request_.variable->answerValue(context(), *last.answer);
      result.answerSimulationRequest = evaluator.buildAnswerSimulationRequest(*last.answer);
    }
    result.bracket = last.bracket;
    result.trace = std::move(trace_);
    if (last.answerEvaluation) result.answerEvaluation = *last.answerEvaluation;
    result.neighbourhood = last.neighbourhood;
    // Overrides that come with the answer go into the reported assumptions; without any, an empty
    // list is passed.
    result.assumptions =
        resolveSolverAssumptions(request_.constraints, *subject_.plan,
                                 mutation && mutation->assumptionOverrides ? *mutation->assumptionOverrides
                                                                           : std::vector<AssumptionGeneratorPtr>{},
                                 request_.evaluation.simulatorParams);
    result.resolvedSimulator = simulator_;
    result.resolvedRunCount = evaluator.recordedRunCount().value_or(0);
    result.diagnostics = SolverDiagnostics{evaluations_,         cacheHits_, elapsedMs_,
                                           evaluator.baseSeed(), false,      executedRuns_ + evaluator.executedRuns()};
    // The boundary is promised only if feasibility changes once along the range. A warning to the
    // contrary, or a retirement date as the variable, lowers the promise to the answer being
    // feasible.
    const bool nonMonotonic = holds(warnings_, SolverResult::nonMonotonicWarning);
    result.answerGuarantee = nonMonotonic || request_.variable->type() == SolverVariableType::retirementDate
                                 ? SolverAnswerGuarantee::feasibleOnly
                                 : SolverAnswerGuarantee::boundaryUnderMonotonicModel;
    // Order matters to readers of the list: warnings of the quick build first, then those of the
    // passes, then the one on deterministic answers.
    result.warnings = std::move(quickWarnings);
    result.warnings.insert(result.warnings.end(), warnings_.begin(), warnings_.end());
    if (deterministicAnswer) result.warnings.emplace_back(SolverResult::deterministicAnswerWarning);
    result.resolvedPlan = mutation ? mutation->plan : subject_.plan;
    result.currentFinancialState = subject_.state;
    result.resolvedUserContext = subject_.household;
    result.resolvedQuickInputs = subject_.quickInputs;
    result.baselineFreeCashFlow = subject_.baseline;
    return result;
  }

  // Rewritten by discover and nextPass with a new range and a fixed seed, so it can differ from
  // what the caller sent.
  SolverRequest request_;
  SolveSubject subject_;
  SolverSimulator simulator_;
  SolverSimulationRunner& runner_;
  const SolverCancellationToken* token_;
  const SolverProgressCallback& onProgress_;

  // Lives as long as the solve, so that a pass can reuse the values of the one before it.
  SolverValueCache valueCache_;
  std::vector<SolverIteration> trace_;
  std::vector<std::string> warnings_;
  int64_t evaluations_ = 0;
  int64_t cacheHits_ = 0;
  int64_t elapsedMs_ = 0;
  int64_t executedRuns_ = 0;
  std::optional<double> seed_;
  std::optional<double> lowerAnchor_;
  std::optional<double> upperAnchor_;
  bool skipPreSolve_ = false;
};

}  // namespace

SolverSimulator resolveSolverSimulator(const SolverRequest& request) {
  if (request.evaluation.simulator != SolverSimulator::infer) return request.evaluation.simulator;
  return request.needsDistribution() ? SolverSimulator::historicalBlockBootstrap : SolverSimulator::deterministic;
}

PlanSolver::PlanSolver(std::optional<std::string> taxRulePackBaseDirectory,
                       std::optional<std::string> historicalDatasetBaseDirectory, const SimulationEngine& engine)
    : taxRulePackBaseDirectory_(std::move(taxRulePackBaseDirectory)),
      historicalDatasetBaseDirectory_(std::move(historicalDatasetBaseDirectory)),
      engine_(engine) {}

SolverResult PlanSolver::solve(const SolverRequest& passedRequest, const FinancialPlanPtr& plan,
                               const CurrentFinancialState& currentFinancialState,
                               const std::optional<UserAccountContext>& userContext,
                               const SolverCancellationToken* cancellationToken,
                               const SolverProgressCallback& onProgress) const {
  SolverRequest request = passedRequest;
  SolveSubject subject{plan, currentFinancialState, userContext, std::nullopt, std::nullopt};
  std::vector<std::string> quickWarnings;
  // A quick source replaces the plan, the state and the household together, so the caller's own
  // plan is ignored.
  if (const auto* quick = std::get_if<QuickInputsPlanSource>(&passedRequest.planSource)) {
    std::optional<QuickPlanBuildResult> built;
    try {
      built.emplace(quick->inputs.build(currentFinancialState, userContext));
    } catch (const ArgumentError& error) {
      return invalidRequest(subject, error, resolveSolverSimulator(passedRequest));
    }
    subject = SolveSubject{built->plan, built->currentFinancialState, built->userContext, built->resolvedInputs,
                           std::nullopt};
    quickWarnings = built->warnings;
    // The simulator is resolved first, because it decides which defaults are laid under the
    // request.
    request = withQuickEvaluationDefaults(request, built->randomFactoryParams, resolveSolverSimulator(request));
  }
  const SolverSimulator simulator = resolveSolverSimulator(request);
  // Comes after the quick build, which supplies its own plan, and before the first dereference
  // below.
  if (!subject.plan) return invalidRequest(subject, ArgumentError(std::string(missingPlanMessage)), simulator);

  try {
    // Must come first: the end date, the baseline, the starting range and the validation all read
    // the plan with its anchors resolved.
    subject.plan = resolveDateAnchors(subject.plan, subject.household ? &*subject.household : nullptr);
    // Every candidate would be refused the same way.
    requirePlanEndsAfterRunStart(
        resolvePlanRuntimeEndDate(*subject.plan, subject.household ? &*subject.household : nullptr),
        subject.state.currentDate);
    if (const auto* savings = dynamic_cast<const SavingsRateVariable*>(request.variable.get())) {
      // Computed before the context below, which carries the baseline to the variable when it
      // picks its starting range.
      subject.baseline = solverBaselineFreeCashFlow(subject.state, savings->targetRuleIds(), *subject.plan,
                                                    taxRulePackBaseDirectory_, subject.household);
    }
    if (request.options.determineDomainAutomatically) {
      const SolverMutationContext context{subject.plan, simulator, subject.household, subject.baseline};
      // Under an automatic range, whatever domain the caller gave is dropped for the variable's
      // own starting range.
      request = request.copyWith(request.variable->withDomain(request.variable->automaticInitialDomain(context)));
    }
    // Validates the request as it will be searched, after the defaults and the range have been put
    // in.
    request.validate(subject.plan, subject.household);
  } catch (const ArgumentError& error) {
    return invalidRequest(subject, error, simulator);
  }

  // Declared as a local because the Solve below keeps a reference to it until run returns.
  EngineSolverSimulationRunner runner(engine_, taxRulePackBaseDirectory_, historicalDatasetBaseDirectory_);
  return Solve(std::move(request), std::move(subject), simulator, runner, cancellationToken, onProgress)
      .run(std::move(quickWarnings));
}

}  // namespace kestrova::engine
