#pragma once

#include <optional>
#include <string>

#include "engine/plan/financial_plan.h"
#include "engine/simulation/simulation_engine.h"
#include "engine/solver/solver_cancellation_token.h"
#include "engine/solver/solver_progress_event.h"
#include "engine/solver/solver_request.h"
#include "engine/solver/solver_result.h"
#include "engine/state/current_financial_state.h"
#include "engine/state/user_account_context.h"

namespace kestrova::engine {

// The simulator a solve uses: the request's, or for infer resampled history when a constraint
// needs a distribution of outcomes and one projection otherwise.
SolverSimulator resolveSolverSimulator(const SolverRequest& request);

// The engine's door for "Find Answers": searches the request's variable for the best value that
// meets its constraints. Holds only its folders and engine; one solver may serve any number of
// solves, each on the thread that calls it.
class PlanSolver {
 public:
  // `engine` must outlive the solver.
  explicit PlanSolver(std::optional<std::string> taxRulePackBaseDirectory = std::nullopt,
                      std::optional<std::string> historicalDatasetBaseDirectory = std::nullopt,
                      const SimulationEngine& engine = SimulationEngine::defaultEngine());

  // Ends in one result: a bad request gives invalidRequest and a candidate that cannot be
  // evaluated evaluationFailed, each with the message as its warning. `plan` may be null for a
  // quick-inputs source. The token is read before each evaluation and between passes; a
  // cancelled solve ends budgetExhausted with the best feasible value found. Progress is
  // reported on this thread as each candidate is recorded. Other errors are thrown.
  SolverResult solve(const SolverRequest& request, const FinancialPlanPtr& plan,
                     const CurrentFinancialState& currentFinancialState,
                     const std::optional<UserAccountContext>& userContext,
                     const SolverCancellationToken* cancellationToken = nullptr,
                     const SolverProgressCallback& onProgress = {}) const;

 private:
  std::optional<std::string> taxRulePackBaseDirectory_;
  std::optional<std::string> historicalDatasetBaseDirectory_;
  const SimulationEngine& engine_;
};

}  // namespace kestrova::engine
