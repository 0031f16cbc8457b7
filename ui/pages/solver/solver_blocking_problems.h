#pragma once

#include <string>
#include <vector>

#include "app/state/solver/solver_session_state.h"
#include "engine/plan/financial_plan.h"
#include "engine/state/user_account_context.h"

namespace kestrova::ui {

struct SolverBlockingProblem {
  // The line's key, empty for lines without one.
  std::string key;
  std::string text;
  bool operator==(const SolverBlockingProblem&) const = default;
};

// What keeps the draft's question from being solved, in the order the page lists it: expenses
// or spending rows or a savings rule not chosen for a plan, a plan that nothing ties to a
// retirement, and a quick question without a state. `sourcePlan` is the shown source plan.
std::vector<SolverBlockingProblem> solverBlockingProblems(const app::SolverDraft& draft,
                                                          const engine::FinancialPlanPtr& sourcePlan,
                                                          const engine::UserAccountContext* household);

// Whether Solve may run: nothing running, nothing blocking, a valid cost basis and bond rates
// for quick numbers, and no field holding text that is not a number.
bool solverCanRun(const app::SolverSessionState& session, const std::vector<SolverBlockingProblem>& problems);

}  // namespace kestrova::ui
