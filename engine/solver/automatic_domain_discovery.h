#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/solver/solver_cancellation_token.h"
#include "engine/solver/solver_candidate_evaluator.h"
#include "engine/solver/solver_mutation.h"
#include "engine/solver/solver_objective.h"
#include "engine/solver/solver_progress_event.h"
#include "engine/solver/solver_result_records.h"
#include "engine/solver/solver_variable.h"

namespace kestrova::engine {

// Where the discovery left the search: the variable with the range it found, where the first
// pass should start, and a value known on either side.
struct AutomaticDomainDiscoveryOutcome {
  SolverVariablePtr variable;
  std::optional<double> seedCandidate;
  std::optional<double> feasibleAnchor;
  std::optional<double> infeasibleAnchor;
  std::vector<SolverIteration> trace;
  int64_t cacheHits = 0;
  int64_t elapsedMs = 0;
};

struct AutomaticDomainDiscoveryInputs {
  SolverVariablePtr variable;
  SolverObjective objective = SolverObjective::maxFeasible;
  SolverMutationContext context;
  SolverCandidateEvaluator& evaluator;
  const SolverCancellationToken* cancellationToken = nullptr;
  SolverProgressCallback onProgress;
};

// Finds a range that holds the feasibility boundary with single deterministic projections, so
// the dear simulations of the search start next to it: it bisects the variable's range and
// widens it while the boundary lies beyond an edge. Bounded by 64 ranges and the cancellation
// token; a candidate that cannot be evaluated leaves with the evaluator's exception.
AutomaticDomainDiscoveryOutcome discoverAutomaticDomain(const AutomaticDomainDiscoveryInputs& inputs);

}  // namespace kestrova::engine
