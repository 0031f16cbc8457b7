/*
 * Turns a request about a plan into a navigation whose prepare step reads the draft and hands it
 * to the solver.
 */
#include "ui/results/ask_find_answers.h"

#include "app/state/navigation/navigator.h"
#include "app/state/plans/plan_review_provider.h"
#include "app/state/solver/solver_provider.h"

namespace kestrova::ui {

QCoro::Task<bool> askFindAnswersAboutPlan(app::reactive::ProviderContainer& container, std::string planId,
                                          std::optional<app::SolverQuestion> question) {
  // The id and question are captured by value, as the navigator runs this step later.
  const auto selectSource = [&container, planId, question](app::NavigationRequest&) -> QCoro::Task<bool> {
    const engine::FinancialPlanPtr draft = container.read(app::draftPlanProvider(planId));
    const auto solver = container.notifier(app::solverProvider);
    // Source first, so the question is chosen with this plan in place.
    solver->selectSourcePlan(draft);
    if (question) solver->selectQuestion(*question);
    co_return true;
  };
  return container.notifier(app::navigatorProvider)
      ->go({.destination = app::ShellDestination::solver, .prepare = selectSource});
}

}  // namespace kestrova::ui
