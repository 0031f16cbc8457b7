/*
 * Searches a grid for the highest search index whose candidate is feasible, on the assumption that
 * feasibility holds from index 0 up to a single boundary. run() drives it once per object: a seed,
 * given or found by a cheap pre-solve, or else the two grid ends lead to a bracket, bisection
 * narrows it, and the answer is checked before finish() builds the outcome. The steps share the
 * bracket in lastFeasible_ and firstInfeasible_, the outcomes in indexCache_, and stopped_, which
 * bars new evaluations once set.
 */
#include "engine/solver/solver_search.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <utility>

#include "engine/base/errors.h"
#include "engine/solver/monotone_boundary_finder.h"
#include "engine/solver/solver_result.h"

namespace kestrova::engine {

// grid_ is built from inputs_.grid, as the parameter has been moved from by then; this needs
// inputs_ to be declared before grid_.
SolverSearch::SolverSearch(SolverSearchInputs inputs)
    : inputs_(std::move(inputs)), grid_(inputs_.grid, inputs_.objective) {}

SolverSearchOutcome SolverSearch::run() {
  if (ran_) throw StateError("A solver search runs only once");
  ran_ = true;
  started_ = inputs_.clock();
  if (checkStop()) return finish(SolverStatus::budgetExhausted);

  std::optional<int64_t> seed;
  if (inputs_.seedCandidate) seed = grid_.searchIndexOf(*inputs_.seedCandidate);
  if (!seed && !inputs_.skipPreSolve && inputs_.evaluator.simulator() != SolverSimulator::deterministic) {
    seed = preSolve();
    // An empty seed can mean that nothing was bracketed or that the search was stopped; only the
    // first goes on to the two-sided bracket.
    if (stopped_) return finish(SolverStatus::budgetExhausted);
  }

  const std::optional<SolverStatus> status = seed ? seededBracket(*seed) : twoSidedBracket();
  // An empty status stands for a found bracket or a stop, so the stop has to be ruled out before
  // the bisection.
  if (stopped_) return finish(SolverStatus::budgetExhausted);
  if (!status) {
    // The middle lies strictly between the ends while the gap is at least 2, so each step shrinks
    // the bracket. Ends of 8 and 12 give 10; if that is feasible, 10 and 12 give 11, and then the
    // ends are adjacent.
    while (lastFeasible_ && firstInfeasible_ && *firstInfeasible_ - *lastFeasible_ >= 2) {
      const int64_t middle = *lastFeasible_ + (*firstInfeasible_ - *lastFeasible_) / 2;
      if (!evaluate(middle, SolverStage::bisect)) return finish(SolverStatus::budgetExhausted);
    }
    return verifyAndFinish(SolverStatus::solved);
  }
  // The solve widens the domain and searches again, so there is nothing to verify yet.
  if (*status == SolverStatus::feasibleAtBound && !inputs_.finalDomain &&
      !hasWarning(SolverResult::nonMonotonicWarning)) {
    return finish(SolverStatus::feasibleAtBound);
  }
  return verifyAndFinish(*status);
}

// Cheap single projections place the seed near the boundary, so that the expensive evaluations
// start next to it.
std::optional<int64_t> SolverSearch::preSolve() {
  // Enough for the two end probes and a full bisection: ceil(log2(count)) + 2.
  const int64_t cap = std::bit_width(static_cast<uint64_t>(grid_.count() - 1)) + 2;
  // An empty answer tells the finder that the probe was refused. For a grid of 100 positions the
  // cap is bit_width(99) + 2 = 7 + 2 = 9 evaluations.
  const MonotoneBoundaryFinder finder(grid_, [this, cap](int64_t searchIndex, double, int64_t) {
    const std::optional<Outcome> outcome = evaluatePreSolve(searchIndex, cap);
    return outcome ? std::optional<bool>(outcome->feasible) : std::nullopt;
  });
  const MonotoneBoundaryResult result = finder.find();
  if (result.classification != MonotoneBoundaryClassification::bracketed) return std::nullopt;
  return result.lastFeasibleSearchIndex;
}

// Pre-solve outcomes stay out of the bracket, the index and value caches and the evaluation
// count: they come from a cheaper evaluation than the pass's own.
std::optional<SolverCandidateOutcome> SolverSearch::evaluatePreSolve(int64_t searchIndex, int64_t cap) {
  if (const auto cached = preSolveCache_.find(searchIndex); cached != preSolveCache_.end()) {
    ++cacheHits_;
    return cached->second;
  }
  // Reaching the cap leaves stopped_ unset, so run() can go on without a seed; a cancellation or a
  // spent time budget sets it in checkStop().
  if (checkStop() || preSolveEvaluations_ >= cap) return std::nullopt;
  Outcome outcome = inputs_.evaluator.evaluate(grid_.valueAt(searchIndex), SolverStage::preSolve);
  ++preSolveEvaluations_;
  preSolveCache_[searchIndex] = outcome;
  record(searchIndex, outcome, SolverStage::preSolve);
  return outcome;
}

std::optional<SolverStatus> SolverSearch::twoSidedBracket() {
  const std::optional<Outcome> near = evaluate(0, SolverStage::expand);
  if (!near) return std::nullopt;
  const std::optional<Outcome> far = evaluate(grid_.lastSearchIndex(), SolverStage::expand);
  if (!far) return std::nullopt;
  if (near->feasible) return far->feasible ? std::optional(SolverStatus::feasibleAtBound) : std::nullopt;
  if (!far->feasible) return SolverStatus::infeasibleEverywhere;
  // Feasible only at the far end contradicts a single boundary. The warning also makes run()
  // verify this result when the domain is not final.
  warnNonMonotonic();
  return SolverStatus::feasibleAtBound;
}

// Probes away from the seed with doubling strides (1, 2, 4, … or multiples of the anchor's
// distance) until feasibility changes or the grid ends.
std::optional<SolverStatus> SolverSearch::seededBracket(int64_t seed) {
  const std::optional<Outcome> seedOutcome = evaluate(seed, SolverStage::directionProbe);
  if (!seedOutcome) return std::nullopt;

  const bool upwards = seedOutcome->feasible;
  const int64_t end = upwards ? grid_.lastSearchIndex() : 0;
  const std::optional<int64_t> anchor = upwards ? anchorSearchIndex(inputs_.upperAnchor, seed, std::nullopt)
                                                : anchorSearchIndex(inputs_.lowerAnchor, std::nullopt, seed);
  // A probe that sees the other feasibility ends the probing with a bracket, a refused one with
  // the search stopped.
  const auto endsProbing = [&](int64_t searchIndex) {
    const std::optional<Outcome> outcome = evaluate(searchIndex, SolverStage::expand);
    return !outcome || outcome->feasible != upwards;
  };

  int64_t current = seed;
  int64_t stride = 1;
  if (anchor) {
    current = *anchor;
    if (endsProbing(current)) return std::nullopt;
    // Strides count from the seed, not from the last probe. Seed 10 without an anchor gives 11,
    // 12, 14, 18; with an anchor at 13, the distance 3 gives 13, 16, 22.
    stride = 2 * (upwards ? current - seed : seed - current);
  }
  while (current != end) {
    current = std::clamp(upwards ? seed + stride : seed - stride, int64_t{0}, grid_.lastSearchIndex());
    if (endsProbing(current)) return std::nullopt;
    stride *= 2;
  }
  return upwards ? SolverStatus::feasibleAtBound : SolverStatus::infeasibleEverywhere;
}

std::optional<int64_t> SolverSearch::anchorSearchIndex(std::optional<double> value, std::optional<int64_t> minExclusive,
                                                       std::optional<int64_t> maxExclusive) const {
  if (!value) return std::nullopt;
  const int64_t searchIndex = grid_.searchIndexOf(*value);
  // An anchor equal to the seed is dropped too: its distance of 0 would give a stride of 0 that
  // doubling never changes, and the loop would not advance.
  if (minExclusive && searchIndex <= *minExclusive) return std::nullopt;
  if (maxExclusive && searchIndex >= *maxExclusive) return std::nullopt;
  return searchIndex;
}

std::optional<SolverCandidateOutcome> SolverSearch::evaluate(int64_t searchIndex, SolverStage stage, bool bypassCache,
                                                             bool updatesBracket) {
  const double candidate = grid_.valueAt(searchIndex);
  if (!bypassCache) {
    // A hit here leaves the bracket alone: during bracketing and bisection, the index was taken
    // into it when the entry was stored.
    if (const auto cached = indexCache_.find(searchIndex); cached != indexCache_.end()) {
      ++cacheHits_;
      return cached->second;
    }
    // Keyed by the candidate's value, so an entry that was in the inputs beforehand can be used at
    // whatever index the value has now. It is new to this search, so the bracket still has to take
    // it in.
    if (const auto cached = inputs_.valueCache.find(candidate); cached != inputs_.valueCache.end()) {
      ++cacheHits_;
      indexCache_[searchIndex] = cached->second;
      if (updatesBracket) updateBracket(searchIndex, cached->second);
      return cached->second;
    }
  }
  if (checkStop() || evaluations_ >= inputs_.options.maxEvaluations) {
    stopped_ = true;
    return std::nullopt;
  }
  Outcome outcome = inputs_.evaluator.evaluate(candidate, stage);
  ++evaluations_;
  indexCache_[searchIndex] = outcome;
  inputs_.valueCache[candidate] = outcome;
  // Comes before record(), so that the progress event already shows the bracket with this outcome
  // in it.
  if (updatesBracket) updateBracket(searchIndex, outcome);
  record(searchIndex, outcome, stage);
  return outcome;
}

// Keeps the highest feasible and the lowest infeasible index. Without a single boundary the two
// can cross, for example feasible at 20 and infeasible at 12, which finish() turns into a warning.
void SolverSearch::updateBracket(int64_t searchIndex, const Outcome& outcome) {
  if (outcome.feasible) {
    if (!lastFeasible_ || searchIndex > *lastFeasible_) lastFeasible_ = searchIndex;
  } else if (!firstInfeasible_ || searchIndex < *firstInfeasible_) {
    firstInfeasible_ = searchIndex;
  }
}

void SolverSearch::record(int64_t searchIndex, const Outcome& outcome, SolverStage stage) {
  const auto index = static_cast<int64_t>(trace_.size());
  const double candidate = grid_.valueAt(searchIndex);
  trace_.push_back(SolverIteration{index, candidate, outcome.feasible, stage, outcome.metrics,
                                   outcome.constraintResults, outcome.elapsedMs});
  if (!inputs_.onProgress) return;

  SolverProgressEvent event{stage, index, candidate, outcome.feasible, outcome.metrics};
  if (lastFeasible_) event.bestFeasible = grid_.valueAt(*lastFeasible_);
  if (firstInfeasible_) event.firstInfeasible = grid_.valueAt(*firstInfeasible_);
  // Ends at 8 and 12 leave 3 positions between them; crossed ends would give a negative count and
  // are held at 0.
  event.remainingGridSteps =
      lastFeasible_ && firstInfeasible_ ? std::max<int64_t>(*firstInfeasible_ - *lastFeasible_ - 1, 0) : grid_.count();
  event.provisional = !lastFeasible_;
  inputs_.onProgress(event);
}

// Read before every new evaluation, never during one.
bool SolverSearch::checkStop() {
  const bool cancelled = inputs_.cancellationToken && inputs_.cancellationToken->isCancelled();
  // stopped_ stays set, so a later call cannot resume the search. With >=, a budget of zero stops
  // it before the first evaluation.
  if (stopped_ || cancelled || inputs_.clock() - started_ >= inputs_.options.wallClockBudget) stopped_ = true;
  return stopped_;
}

SolverSearchOutcome SolverSearch::verifyAndFinish(SolverStatus status) {
  if (status == SolverStatus::infeasibleEverywhere) return finish(status);
  std::optional<int64_t> answerIndex = answerSearchIndex(status);
  if (!answerIndex) return finish(status);
  std::optional<Outcome> outcome = reuseCached(*answerIndex);
  if (!outcome) return finish(SolverStatus::budgetExhausted);

  if (!outcome->feasible) {
    // The bracket's feasible end proved infeasible: fall back to the best candidate below it
    // that was seen feasible, or to search index 0.
    warnNonMonotonic();
    std::vector<int64_t> fallbacks;
    // indexCache_ is ordered by index, so walking it backwards lists the highest candidates first,
    // and the first one that passes is the best.
    for (auto it = indexCache_.rbegin(); it != indexCache_.rend(); ++it) {
      if (it->first < *answerIndex && it->second.feasible) fallbacks.push_back(it->first);
    }
    if (std::find(fallbacks.begin(), fallbacks.end(), 0) == fallbacks.end()) fallbacks.push_back(0);
    lastFeasible_.reset();
    firstInfeasible_ = std::min(firstInfeasible_.value_or(*answerIndex), *answerIndex);

    // Kept because both variables are reused in the loop; if no fallback passes, the outcome still
    // reports this evaluation.
    const int64_t rejectedIndex = *answerIndex;
    const Outcome rejectedOutcome = *outcome;
    answerIndex.reset();
    for (const int64_t fallback : fallbacks) {
      // Bypasses the cache to evaluate afresh, and leaves the bracket alone because the feasible
      // end is set by hand below.
      const std::optional<Outcome> trial = evaluate(fallback, SolverStage::verify, true, false);
      if (!trial) return finish(SolverStatus::budgetExhausted);
      if (trial->feasible) {
        lastFeasible_ = answerIndex = fallback;
        outcome = trial;
        break;
      }
    }
    if (!answerIndex) return finish(SolverStatus::infeasibleEverywhere, summary(rejectedIndex, rejectedOutcome));
  }

  std::vector<SolverEvaluationSummary> neighbourhood = observedNeighbourhood(*answerIndex);
  // Has to run before finish(), which copies the warnings.
  detectNonMonotonicity(*answerIndex, *outcome);
  return finish(status, summary(*answerIndex, *outcome), std::move(neighbourhood));
}

std::optional<int64_t> SolverSearch::answerSearchIndex(SolverStatus status) const {
  if (status == SolverStatus::feasibleAtBound && !lastFeasible_) return grid_.lastSearchIndex();
  return lastFeasible_;
}

std::optional<SolverCandidateOutcome> SolverSearch::reuseCached(int64_t searchIndex) {
  const auto cached = indexCache_.find(searchIndex);
  if (cached == indexCache_.end()) return std::nullopt;
  ++cacheHits_;
  return cached->second;
}

std::vector<SolverEvaluationSummary> SolverSearch::observedNeighbourhood(int64_t answerIndex) const {
  std::vector<SolverEvaluationSummary> neighbourhood;
  // The neighbours are the nearest evaluated indexes, not the adjacent grid positions: with 4, 8,
  // 11 and 16 seen and an answer of 8, they are 4 and 11.
  const auto above = indexCache_.upper_bound(answerIndex);
  if (const auto below = indexCache_.lower_bound(answerIndex); below != indexCache_.begin()) {
    neighbourhood.push_back(summary(std::prev(below)->first, std::prev(below)->second));
  }
  if (above != indexCache_.end()) neighbourhood.push_back(summary(above->first, above->second));
  return neighbourhood;
}

void SolverSearch::detectNonMonotonicity(int64_t answerIndex, const Outcome& outcome) {
  const bool feasibleAbove = std::any_of(indexCache_.upper_bound(answerIndex), indexCache_.end(),
                                         [](const auto& entry) { return entry.second.feasible; });
  if (!outcome.feasible || feasibleAbove) warnNonMonotonic();
}

SolverEvaluationSummary SolverSearch::summary(int64_t searchIndex, const Outcome& outcome) const {
  return SolverEvaluationSummary{grid_.valueAt(searchIndex), outcome.feasible, outcome.metrics,
                                 outcome.constraintResults};
}

std::optional<SolverEvaluationSummary> SolverSearch::fallbackEvaluation() const {
  if (indexCache_.empty()) return std::nullopt;
  return summary(indexCache_.begin()->first, indexCache_.begin()->second);
}

SolverSearchOutcome SolverSearch::finish(SolverStatus status, std::optional<SolverEvaluationSummary> answerEvaluation,
                                         std::vector<SolverEvaluationSummary> neighbourhood) {
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(inputs_.clock() - started_);
  if (lastFeasible_ && firstInfeasible_ && *lastFeasible_ >= *firstInfeasible_ &&
      !hasWarning(SolverResult::nonMonotonicWarning)) {
    warnNonMonotonic();
  }
  if (stopped_ && status == SolverStatus::solved) status = SolverStatus::budgetExhausted;

  SolverSearchOutcome outcome;
  outcome.status = status;
  // A search that ran out of budget still gives the best feasible candidate so far as its answer.
  if (status != SolverStatus::infeasibleEverywhere && lastFeasible_) outcome.answer = grid_.valueAt(*lastFeasible_);
  if (lastFeasible_) outcome.bracket.lastFeasible = grid_.valueAt(*lastFeasible_);
  if (firstInfeasible_) outcome.bracket.firstInfeasible = grid_.valueAt(*firstInfeasible_);
  // Without an evaluation from verification, the one at the lowest index seen is reported, if
  // there is one.
  outcome.answerEvaluation = answerEvaluation ? std::move(answerEvaluation) : fallbackEvaluation();
  outcome.neighbourhood = std::move(neighbourhood);
  outcome.diagnostics = SolverDiagnostics{evaluations_, cacheHits_, elapsed.count(), std::nullopt, false, 0};
  outcome.trace = trace_;
  outcome.warnings = warnings_;
  return outcome;
}

bool SolverSearch::hasWarning(std::string_view code) const {
  return std::find(warnings_.begin(), warnings_.end(), code) != warnings_.end();
}

void SolverSearch::warnNonMonotonic() {
  warnings_.emplace_back(SolverResult::nonMonotonicWarning);
}

}  // namespace kestrova::engine
