/*
 * Decides whether the user may leave a plan or close the app while work could be lost, and carries
 * out the window close. Leaving a plan leads to one question about its unsaved draft, whose answer
 * cancels the move, discards or saves. Closing the window first looks for session changes that
 * have not reached the database file, and otherwise leaves the decision to the navigator. The
 * steps are coroutines that wait on dialogs and writes, so they check mounted() again after a wait
 * before they touch the shell. A false result means stay.
 */
#include "ui/shell/shell_guards.h"

#include "app/plan/plan_edit_conflict.h"
#include "app/state/core/tavorin_database_provider.h"
#include "app/state/navigation/navigator.h"
#include "app/state/plans/plan_dirty_provider.h"
#include "app/state/plans/plan_review_provider.h"
#include "app/state/plans/plan_selection.h"
#include "ui/dialogs/unsaved_drafts.h"
#include "ui/text/texts.h"

namespace kestrova::ui {
namespace {

QString text(const char* utf8) {
  return QString::fromUtf8(utf8);
}

// The values are positions in the dialog's button list: cancel 0, discard 1, save 2. Reordering
// the buttons in unsavedPlanDialog means reordering these too.
enum UnsavedPlanChoice { cancelChoice, discardChoice, saveChoice };

// The questions, built outside the coroutines (GCC 12 miscompiles string literals in them).
DialogQuestion unsavedPlanDialog(const QString& message) {
  return {.key = QStringLiteral("unsaved-plan-dialog"),
          .title = text(Texts::unsavedChangesTitle),
          .text = message,
          .buttons = {text(Texts::cancel), text(Texts::discard), text(Texts::save)},
          .filledButton = saveChoice};
}

DialogQuestion exitDialog() {
  return {.key = QStringLiteral("exit-dialog"),
          .title = text(Texts::exitTitle),
          .text = text(Texts::exitBody),
          .buttons = {text(Texts::keepWorking), text(Texts::exit)},
          .filledButton = 1};
}

QString continuingMessage() {
  return text(Texts::unsavedBeforeContinuing);
}
QString exitingMessage() {
  return text(Texts::unsavedBeforeExiting);
}
QString closeTheApp() {
  return QStringLiteral("close the app");
}
QString savePlanChanges() {
  return QStringLiteral("save plan changes");
}
QString sessionOnlyMessage() {
  return text(Texts::sessionOnlySave);
}
QString conflictMessage() {
  return text(Texts::planEditConflict);
}

}  // namespace

ShellGuards::ShellGuards(QWidget* shell, app::reactive::ProviderContainer& container, ShellGuardEnvironment environment)
    : shell_(shell), container_(container), env_(std::move(environment)) {}

QCoro::Task<bool> ShellGuards::confirmLeavingPlan(app::PendingMove move) {
  // Quitting drops every draft, also one the flag no longer tells of since another plan published.
  if (move.closing) {
    std::vector<std::string> planIds = plansWithUnsavedDrafts(container_);
    if (planIds.empty()) co_return true;
    QCoro::Task<bool> asking = confirmUnsavedPlanChanges(exitingMessage(), std::move(planIds));
    co_return co_await std::move(asking);
  }
  // From here on the move stays inside the app, so a clear flag, or a move that neither leaves the
  // workspace nor switches plans, passes without a question.
  if (!container_.read(app::planDirtyProvider)) co_return true;
  if (!move.leaves(app::ShellDestination::planWorkspace) && !move.switchesPlans()) co_return true;
  // The question acts on the draft that raised the flag.
  const std::optional<std::string> flagPlanId = container_.notifier(app::planDirtyProvider)->flagPlanId();
  if (!flagPlanId) co_return true;
  std::vector<std::string> planIds(1, *flagPlanId);
  QCoro::Task<bool> asking = confirmUnsavedPlanChanges(continuingMessage(), std::move(planIds));
  co_return co_await std::move(asking);
}

// One answer applies to every plan in the list. The ids are taken by value because the coroutine
// still needs them after the dialog has suspended it.
QCoro::Task<bool> ShellGuards::confirmUnsavedPlanChanges(QString message, std::vector<std::string> planIds) {
  const DialogQuestion question = unsavedPlanDialog(withUnsavedDraftsDetail(message, container_, planIds));
  QCoro::Task<std::optional<int>> asking = env_.ask(shell_, question);
  const std::optional<int> answer = co_await std::move(asking);
  // A dialog closed without an answer counts as cancel, so no draft is touched.
  if (!answer || *answer == cancelChoice) co_return false;
  for (const std::string& planId : planIds) {
    const std::shared_ptr<app::PlanReviewNotifier> review = container_.notifier(app::planReviewProvider(planId));
    if (*answer == discardChoice) {
      review->discard();
      continue;
    }
    QCoro::Task<bool> saving = savePlan(review);
    // The first failed save ends the loop: with three plans and a failure on the second, the first
    // stays saved, the third is not tried, and the user stays.
    if (!co_await std::move(saving)) co_return false;
  }
  co_return mounted();
}

// Returns true also when the save was not persisted: the user is told it holds for the session
// only, and the move goes on. Only an exception, or a shell that is gone, gives false. Holding the
// notifier by shared_ptr keeps it alive while the save is pending.
QCoro::Task<bool> ShellGuards::savePlan(std::shared_ptr<app::PlanReviewNotifier> review) {
  try {
    QCoro::Task<app::PersistenceOutcome> saving = review->save();
    const app::PersistenceOutcome outcome = co_await std::move(saving);
    if (outcome != app::PersistenceOutcome::persisted && mounted() && env_.showMessage) {
      env_.showMessage(sessionOnlyMessage());
    }
    co_return mounted();
  } catch (const std::exception& error) {
    if (!mounted()) co_return false;
    // An edit conflict is an expected failure and gets its own message; other exceptions go to the
    // general error display.
    if (dynamic_cast<const app::PlanEditConflict*>(&error)) {
      if (env_.showMessage) env_.showMessage(conflictMessage());
    } else if (env_.showUnexpectedError) {
      env_.showUnexpectedError(error, savePlanChanges());
    }
    co_return false;
  }
}

// Without a database, or with nothing unsaved, the answer is false at once. Otherwise it waits for
// pending writes, with copySettleLimit as the limit, and then asks the database again, so the
// result of the wait itself is not needed.
QCoro::Task<bool> ShellGuards::sessionChangesStayOffDisk() {
  const std::shared_ptr<app::TavorinDatabase> database = app::builtTavorinDatabase(container_);
  if (!database || !database->hasUnsavedSessionChanges()) co_return false;
  // A change made just before quitting is usually still on its way to the file.
  QCoro::Task<bool> settling = database->settleWrites(env_.copySettleLimit);
  co_await std::move(settling);
  co_return database->hasUnsavedSessionChanges();
}

QCoro::Task<bool> ShellGuards::confirmAppClose() {
  if (!mounted()) co_return false;
  QCoro::Task<bool> checkingDisk = sessionChangesStayOffDisk();
  const bool offDisk = co_await std::move(checkingDisk);
  if (!mounted()) co_return false;
  if (offDisk) {
    const DialogQuestion question = exitDialog();
    QCoro::Task<std::optional<int>> asking = env_.ask(shell_, question);
    const std::optional<int> answer = co_await std::move(asking);
    // Button 1 is exit. A dismissed dialog gives an empty optional, which never equals 1, so the
    // app stays open.
    co_return answer == 1;
  }
  const std::shared_ptr<app::Navigator> navigator = container_.notifier(app::navigatorProvider);
  QCoro::Task<bool> checking = navigator->confirmClose();
  if (!co_await std::move(checking)) co_return false;
  co_return mounted();
}

void ShellGuards::onWindowClose() {
  // Further close requests are ignored while one is being handled, so a second click on the close
  // button does not stack another dialog.
  if (closeInProgress_) return;
  closeInProgress_ = true;
  QCoro::connect(handleWindowClose(), shell_.data(), [] {});
}

QCoro::Task<void> ShellGuards::handleWindowClose() {
  try {
    const bool close = co_await confirmAppClose();
    if (!mounted()) co_return;
    if (!close) {
      // Clearing the flag after a refusal lets the next close request ask again.
      closeInProgress_ = false;
      co_return;
    }
    try {
      // The bridge is stopped only once the close is confirmed, so a cancelled close leaves it
      // running.
      if (env_.stopAssistantBridge) co_await env_.stopAssistantBridge();
    } catch (const std::exception&) {
      // The bridge is stopped by the process's end all the same.
    }
    if (!mounted()) co_return;
    env_.closeController->destroy();
  } catch (const std::exception& error) {
    if (mounted() && env_.showUnexpectedError) env_.showUnexpectedError(error, closeTheApp());
  }
  if (mounted()) closeInProgress_ = false;
}

}  // namespace kestrova::ui
