#include "ui/results/ask_find_answers.h"

#include "app/state/navigation/navigation_provider.h"
#include "app/state/plans/plan_review_provider.h"
#include "app/state/solver/solver_provider.h"

namespace kestrova::ui {

void askFindAnswersAboutPlan(app::reactive::ProviderContainer& container, const std::string& planId,
                             std::optional<app::SolverQuestion> question) {
  const engine::FinancialPlanPtr draft = container.read(app::draftPlanProvider(planId));
  const auto solver = container.notifier(app::solverProvider);
  solver->selectSourcePlan(draft);
  if (question) solver->selectQuestion(*question);
  container.notifier(app::navigationProvider)->showSolver();
}

}  // namespace kestrova::ui
