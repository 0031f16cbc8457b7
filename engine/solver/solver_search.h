#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/solver/solver_cancellation_token.h"
#include "engine/solver/solver_candidate_evaluator.h"
#include "engine/solver/solver_grid.h"
#include "engine/solver/solver_objective.h"
#include "engine/solver/solver_progress_event.h"
#include "engine/solver/solver_search_options.h"
#include "engine/solver/solver_search_outcome.h"

namespace kestrova::engine {

// Outcomes by candidate value, shared by every search pass of one solve so that a value a wider
// domain revisits is not evaluated again.
using SolverValueCache = std::unordered_map<double, SolverCandidateOutcome>;

using SolverSearchClock = std::function<std::chrono::steady_clock::time_point()>;

struct SolverSearchInputs {
  SolverGrid grid;
  SolverObjective objective = SolverObjective::maxFeasible;
  SolverSearchOptions options;
  SolverCandidateEvaluator& evaluator;
  const SolverCancellationToken* cancellationToken = nullptr;
  SolverProgressCallback onProgress;
  // Where to start instead of the two ends of the grid.
  std::optional<double> seedCandidate;
  SolverValueCache& valueCache;
  // The candidate to probe first below a seed that proves infeasible.
  std::optional<double> lowerAnchor;
  // The candidate to probe first above a seed that proves feasible.
  std::optional<double> upperAnchor;
  bool skipPreSolve = false;
  // False when the solve will widen the domain at the favourable edge: a pass feasible there
  // then ends at once.
  bool finalDomain = true;
  SolverSearchClock clock = std::chrono::steady_clock::now;
};

// One search pass over a fixed grid for the boundary between feasible and infeasible
// candidates: the largest feasible value when maximising, the smallest when minimising. It
// brackets the boundary (from both ends, or by doubling strides from a seed), bisects the
// bracket, checks the answer and watches for evidence that feasibility changes more than once.
// Cancellation, the time budget and the evaluation budget end it with budgetExhausted, keeping
// the best feasible candidate found. A candidate that cannot be evaluated leaves run() with the
// evaluator's exception.
class SolverSearch {
 public:
  explicit SolverSearch(SolverSearchInputs inputs);

  // A search runs once: StateError "A solver search runs only once" on a second call.
  SolverSearchOutcome run();

 private:
  using Outcome = SolverCandidateOutcome;

  std::optional<int64_t> preSolve();
  std::optional<Outcome> evaluatePreSolve(int64_t searchIndex, int64_t cap);
  std::optional<SolverStatus> twoSidedBracket();
  std::optional<SolverStatus> seededBracket(int64_t seed);
  std::optional<int64_t> anchorSearchIndex(std::optional<double> value, std::optional<int64_t> minExclusive,
                                           std::optional<int64_t> maxExclusive) const;
  std::optional<Outcome> evaluate(int64_t searchIndex, SolverStage stage, bool bypassCache = false,
                                  bool updatesBracket = true);
  void updateBracket(int64_t searchIndex, const Outcome& outcome);
  void record(int64_t searchIndex, const Outcome& outcome, SolverStage stage);
  bool checkStop();
  SolverSearchOutcome verifyAndFinish(SolverStatus status);
  std::optional<int64_t> answerSearchIndex(SolverStatus status) const;
  std::optional<Outcome> reuseCached(int64_t searchIndex);
  std::vector<SolverEvaluationSummary> observedNeighbourhood(int64_t answerIndex) const;
  void detectNonMonotonicity(int64_t answerIndex, const Outcome& outcome);
  SolverEvaluationSummary summary(int64_t searchIndex, const Outcome& outcome) const;
  std::optional<SolverEvaluationSummary> fallbackEvaluation() const;
  SolverSearchOutcome finish(SolverStatus status, std::optional<SolverEvaluationSummary> answerEvaluation = {},
                             std::vector<SolverEvaluationSummary> neighbourhood = {});
  bool hasWarning(std::string_view code) const;
  void warnNonMonotonic();

  SolverSearchInputs inputs_;
  OrientedSolverGrid grid_;
  bool ran_ = false;
  std::vector<SolverIteration> trace_;
  // Ordered: the answer's neighbours and the fall-back candidates are found by search index.
  std::map<int64_t, Outcome> indexCache_;
  std::map<int64_t, Outcome> preSolveCache_;
  std::chrono::steady_clock::time_point started_;
  int64_t evaluations_ = 0;
  int64_t cacheHits_ = 0;
  int64_t preSolveEvaluations_ = 0;
  // The bracket only narrows, except when the answer proves infeasible on verification.
  std::optional<int64_t> lastFeasible_;
  std::optional<int64_t> firstInfeasible_;
  // Once set, every further evaluation is refused.
  bool stopped_ = false;
  std::vector<std::string> warnings_;
};

}  // namespace kestrova::engine
