/*
 * Searches for a range that brackets the feasibility boundary, running one bisection per range.
 * Each pass of the loop lays an oriented grid over the variable's current domain and lets
 * MonotoneBoundaryFinder classify it; the classification either ends the loop or picks the edge at
 * which the variable is asked to widen. One DiscoveryProbe serves the whole loop, so its cache and
 * trace carry over from range to range. Ending without a seed is a normal result, for instance
 * after cancellation.
 */
#include "engine/solver/automatic_domain_discovery.h"

#include <chrono>

#include "engine/solver/monotone_boundary_finder.h"
#include "engine/solver/solver_grid.h"

namespace kestrova::engine {

namespace {

constexpr int maxAttempts = 64;

// Evaluates each candidate value once, recording it in the discovery's own trace.
class DiscoveryProbe {
 public:
  explicit DiscoveryProbe(const AutomaticDomainDiscoveryInputs& inputs) : inputs_(inputs) {}

  std::optional<bool> operator()(double value, int64_t remainingSteps) {
    // Checked before the cache, so that after cancellation even a known value answers nothing and
    // the finder returns aborted.
    if (cancelled()) return std::nullopt;
    if (const auto cached = cache_.find(value); cached != cache_.end()) {
      ++cacheHits_;
      return cached->second.feasible;
    }
    SolverCandidateOutcome outcome = inputs_.evaluator.evaluate(value, SolverStage::preSolve);
    // Has to come before the emplace below, which moves the outcome away.
    record(value, outcome, remainingSteps);
    return cache_.emplace(value, std::move(outcome)).first->second.feasible;
  }

  bool cancelled() const { return inputs_.cancellationToken && inputs_.cancellationToken->isCancelled(); }
  std::vector<SolverIteration>& trace() { return trace_; }
  int64_t cacheHits() const { return cacheHits_; }

 private:
  void record(double value, const SolverCandidateOutcome& outcome, int64_t remainingSteps) {
    // Taken before the push, so the trace entry and its progress event carry the same index.
    const auto index = static_cast<int64_t>(trace_.size());
    trace_.push_back(SolverIteration{index, value, outcome.feasible, SolverStage::preSolve, outcome.metrics,
                                     outcome.constraintResults, outcome.elapsedMs});
    if (!inputs_.onProgress) return;
    SolverProgressEvent event;
    event.stage = SolverStage::preSolve;
    event.evaluationIndex = index;
    event.candidate = value;
    event.feasible = outcome.feasible;
    event.metrics = outcome.metrics;
    event.remainingGridSteps = remainingSteps;
    event.provisional = true;
    inputs_.onProgress(event);
  }

  const AutomaticDomainDiscoveryInputs& inputs_;
  std::unordered_map<double, SolverCandidateOutcome> cache_;
  std::vector<SolverIteration> trace_;
  int64_t cacheHits_ = 0;
};

// Leaves the unit label out, as it does not change which values are probed.
bool sameRange(const SolverDomain& a, const SolverDomain& b) {
  return a.min == b.min && a.max == b.max && a.step == b.step;
}

}  // namespace

AutomaticDomainDiscoveryOutcome discoverAutomaticDomain(const AutomaticDomainDiscoveryInputs& inputs) {
  const auto started = std::chrono::steady_clock::now();
  DiscoveryProbe probe(inputs);
  AutomaticDomainDiscoveryOutcome outcome;
  outcome.variable = inputs.variable;

  for (int attempt = 0; attempt < maxAttempts && !probe.cancelled(); ++attempt) {
    // Refers into the current variable, so it must not be read once outcome.variable is replaced
    // at the end of the pass.
    const SolverDomain& domain = outcome.variable->domain();
    domain.validate();
    const OrientedSolverGrid grid(SolverGrid(domain), inputs.objective);
    const double nearEnd = grid.valueAt(0);
    const double farEnd = grid.valueAt(grid.lastSearchIndex());
    const MonotoneBoundaryResult found =
        MonotoneBoundaryFinder(grid, [&probe](int64_t, double value, int64_t remainingSteps) {
          return probe(value, remainingSteps);
        }).find();

    const auto classification = found.classification;
    if (classification == MonotoneBoundaryClassification::bracketed) {
      // An anchor set while widening is kept: once [0, 200] was feasible throughout, a bracket in
      // [0, 400] leaves it at 200 instead of falling back to 0.
      if (!outcome.feasibleAnchor) outcome.feasibleAnchor = nearEnd;
      if (!outcome.infeasibleAnchor) outcome.infeasibleAnchor = farEnd;
      outcome.seedCandidate = found.lastFeasibleCandidate();
      break;
    }
    if (classification != MonotoneBoundaryClassification::feasibleAtBound &&
        classification != MonotoneBoundaryClassification::infeasibleEverywhere) {
      break;  // nonMonotonic or aborted: no seed to trust
    }
    // Feasible throughout puts the boundary past the far end, infeasible throughout puts it before
    // the near end; this decides which edge moves.
    const bool feasibleAtBound = classification == MonotoneBoundaryClassification::feasibleAtBound;
    const auto wider = outcome.variable->expandedAutomaticDomain(
        inputs.context, feasibleAtBound ? favourableEdge(inputs.objective) : unfavourableEdge(inputs.objective));
    if (!wider) {
      if (feasibleAtBound) {
        outcome.feasibleAnchor = nearEnd;
        outcome.seedCandidate = farEnd;
      }
      break;
    }
    // An unchanged range would repeat the same cached probes until the attempts ran out.
    if (sameRange(*wider, domain)) break;
    // The anchor is the end of the old range that lies nearest to the boundary still being looked
    // for.
    if (feasibleAtBound) {
      outcome.feasibleAnchor = farEnd;
    } else {
      outcome.infeasibleAnchor = nearEnd;
    }
    outcome.variable = outcome.variable->withDomain(*wider);
  }

  outcome.trace = std::move(probe.trace());
  outcome.cacheHits = probe.cacheHits();
  outcome.elapsedMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
  return outcome;
}

}  // namespace kestrova::engine
