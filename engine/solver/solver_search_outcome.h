#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/solver/solver_result_records.h"
#include "engine/solver/solver_status.h"

namespace kestrova::engine {

// What one search pass found.
struct SolverSearchOutcome {
  // solved, feasibleAtBound, infeasibleEverywhere or budgetExhausted.
  SolverStatus status = SolverStatus::solved;
  // The last feasible candidate; none when infeasible everywhere or none was found.
  std::optional<double> answer;
  SolverBracket bracket;
  // Indexed from 0 within the pass.
  std::vector<SolverIteration> trace;
  // A code may appear more than once.
  std::vector<std::string> warnings;
  std::optional<SolverEvaluationSummary> answerEvaluation;
  // The nearest evaluated candidates on either side of the answer, in search order.
  std::vector<SolverEvaluationSummary> neighbourhood;
  // Without base seed and executed runs: the solve knows those.
  SolverDiagnostics diagnostics;
};

}  // namespace kestrova::engine
