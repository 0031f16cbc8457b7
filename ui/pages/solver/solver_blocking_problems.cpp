/*
 * Decides whether Solve may run and lists what stands in its way. solverBlockingProblems gathers
 * the lines from the draft, the plan and the household; solverCanRun takes that list and adds the
 * checks that have no line in it. The list must therefore be built from the same session's draft.
 */
#include "ui/pages/solver/solver_blocking_problems.h"

#include "app/plan/retirement_income_linking.h"
#include "app/state/solver/solver_request_builder.h"

namespace kestrova::ui {

std::vector<SolverBlockingProblem> solverBlockingProblems(const app::SolverDraft& draft,
                                                          const engine::FinancialPlanPtr& sourcePlan,
                                                          const engine::UserAccountContext* household) {
  std::vector<SolverBlockingProblem> problems;
  const bool planMode = draft.sourcePlanId.has_value();
  // With no question chosen, each comparison below is false and only the state message can appear.
  const std::optional<app::SolverQuestion> question = draft.question;
  if (planMode && question == app::SolverQuestion::spending && draft.targetExpenseIds.empty()) {
    problems.push_back({"", "Select at least one expense before solving."});
  }
  // Tests the plan itself, not its id, so nothing is reported while the plan or the household's
  // users are absent.
  if (sourcePlan && question == app::SolverQuestion::retirement && household && !household->users.empty() &&
      !app::planHasHouseholdRetirementLink(sourcePlan, household)) {
    problems.push_back({"solver-needs-retirement-link",
                        "Nothing in this plan depends on your retirement date yet, so there is no date to find. For "
                        "example, set your salary to end when you retire."});
  }
  if (const auto message = app::solverStateValidationMessage(draft, household)) problems.push_back({"", *message});
  if (planMode && question == app::SolverQuestion::savings) {
    if (draft.offsetExpenseIds.empty()) problems.push_back({"", "Select at least one spending row before solving."});
    // Either a rule or an account is enough; this line can appear together with the spending-row
    // line above.
    if (draft.targetSavingsRuleIds.empty() && !draft.synthesizedSavingsAccountId) {
      problems.push_back({"", "Select a savings rule, or choose an account to save into."});
    }
  }
  return problems;
}

bool solverCanRun(const app::SolverSessionState& session, const std::vector<SolverBlockingProblem>& problems) {
  if (session.isRunning() || !problems.empty() || !session.invalidNumberFieldKeys.empty()) return false;
  const app::QuickSolverInputs& quick = session.draft.quickInputs;
  // The validation calls return an error when something is wrong; a draft with a source plan skips
  // them.
  return session.draft.sourcePlanId || (!quick.taxableCostBasisValidationError() && !quick.bondYieldValidationError() &&
                                        !quick.bondInterestYieldValidationError());
}

}  // namespace kestrova::ui
