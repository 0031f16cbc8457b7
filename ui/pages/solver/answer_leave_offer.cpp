/*
 * Decides whether a move away from the solver page may go on, offering first to save an unsaved
 * answer. The check returned by answerLeaveOffer runs offerBeforeLeaving for each pending move:
 * conditions that make the offer pointless let the move pass, and otherwise the dialog's answer
 * decides. True lets the move go on and false drops it.
 */
#include "ui/pages/solver/answer_leave_offer.h"

#include <QPointer>

#include "app/state/plans/plans_provider.h"
#include "app/state/solver/solver_provider.h"
#include "app/state/solver/solver_save_prompt.h"

namespace kestrova::ui {
namespace {

// Built outside the coroutine (GCC 12 miscompiles string literals in them).
DialogQuestion offerQuestion() {
  return {.key = QStringLiteral("solver-leave-prompt"),
          .title = QStringLiteral("Save this answer as a plan?"),
          .text = QStringLiteral(
              "This answer is not part of a plan yet. Save it as a plan and you can fine-tune it to match your "
              "real situation and explore improvements such as Social Security timing and Roth conversions. "
              "The answer stays in Find Answers while the app is open."),
          .buttons = {QStringLiteral("Not now"), QStringLiteral("Save as a plan")},
          .buttonKeys = {QStringLiteral("solver-leave-prompt-dismiss"), QStringLiteral("solver-leave-prompt-save")},
          .filledButton = 1,
          .maximumWidth = 440};
}

// Plans that are still loading or failed to load do not count as none, so no offer is made then.
bool noPlansLoaded(const app::reactive::AsyncValue<app::PlanList>& plans) {
  return !plans.isLoading() && !plans.hasError() && plans.hasValue() && plans.value().empty();
}

QCoro::Task<bool> offerBeforeLeaving(QPointer<QWidget> page, app::reactive::ProviderContainer* container,
                                     SaveAnswerAsPlan save, DialogAsker ask, app::PendingMove move) {
  if (move.closing || !move.leaves(app::ShellDestination::solver)) co_return true;
  if (!container->read(app::solverProvider).hasUnsavedStandaloneAnswer()) co_return true;
  if (!noPlansLoaded(container->read(app::plansProvider))) co_return true;
  if (container->read(app::solverSavePromptProvider).leavePromptShown) co_return true;
  // Marked before the answer is awaited, so a dismissed offer is used up too and the next move
  // passes without a question.
  container->notifier(app::solverSavePromptProvider)->markLeavePromptShown();
  const DialogQuestion question = offerQuestion();
  QCoro::Task<std::optional<int>> asking = ask(page, question);
  const std::optional<int> answer = co_await std::move(asking);
  // The page may be destroyed while the dialog is open; the QPointer is then null and `save` is
  // not called.
  if (!page || !answer) co_return false;
  if (*answer == 0) co_return true;
  save(page);
  co_return false;
}

}  // namespace

app::LeaveCheck answerLeaveOffer(QWidget* page, app::reactive::ProviderContainer& container, SaveAnswerAsPlan save,
                                 DialogAsker ask) {
  // The container is held by address and has to outlive the check.
  return [page = QPointer<QWidget>(page), container = &container, save = std::move(save), ask = std::move(ask)](
             app::PendingMove move) { return offerBeforeLeaving(page, container, save, ask, std::move(move)); };
}

}  // namespace kestrova::ui
