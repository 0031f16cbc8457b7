#include "ui/shell/shell_guards.h"

#include "app/plan/plan_edit_conflict.h"
#include "ui/text/texts.h"

namespace kestrova::ui {
namespace {

QString text(const char* utf8) {
  return QString::fromUtf8(utf8);
}

// The questions, built outside the coroutines (GCC 12 miscompiles string literals in them).
DialogQuestion solverLeaveDialog() {
  return {.key = QStringLiteral("solver-leave-prompt"),
          .title = QStringLiteral("Save this answer as a plan?"),
          .text = QStringLiteral(
              "This answer is not part of a plan yet. Save it as a plan and you can fine-tune it to match your "
              "real situation and explore improvements such as Social Security timing and Roth conversions. "
              "The answer stays in Find Answers while the app is open."),
          .buttons = {QStringLiteral("Not now"), QStringLiteral("Save as a plan")},
          .filledButton = 1,
          .maximumWidth = 440};
}

enum UnsavedPlanChoice { cancelChoice, discardChoice, saveChoice };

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

ShellGuards::ShellGuards(QWidget* shell, ShellGuardEnvironment environment)
    : shell_(shell), env_(std::move(environment)) {}

QCoro::Task<bool> ShellGuards::confirmContextSwitch(ShellDestination target, std::optional<QString> nextPlanId) {
  const ShellDestination current = env_.destination();
  if (current == ShellDestination::settings && target != ShellDestination::settings) {
    const bool allowed = co_await confirmSettingsBeforeLeaving();
    if (!allowed || !mounted()) co_return false;
  }
  if (current == ShellDestination::solver && target != ShellDestination::solver) {
    const bool allowed = co_await offerToSaveAnswerBeforeLeaving();
    if (!allowed || !mounted()) co_return false;
  }
  if (env_.planDirty()) {
    const std::optional<QString> selected = env_.effectiveSelectedPlanId();
    const bool switchingPlans =
        target == ShellDestination::planWorkspace && selected && nextPlanId && *nextPlanId != *selected;
    const bool leavingWorkspace =
        current == ShellDestination::planWorkspace && target != ShellDestination::planWorkspace;
    if (switchingPlans || leavingWorkspace) co_return co_await confirmUnsavedPlanChanges(continuingMessage());
  }
  co_return true;
}

QCoro::Task<bool> ShellGuards::confirmSettingsBeforeLeaving() {
  const std::optional<SettingsLeaveGuard> guard = env_.settingsGuard ? env_.settingsGuard() : std::nullopt;
  if (!guard || !guard->hasUnsavedChanges()) co_return true;
  co_return co_await guard->beforeLeaving();
}

QCoro::Task<bool> ShellGuards::offerToSaveAnswerBeforeLeaving() {
  if (!env_.hasUnsavedAnswer || !env_.hasUnsavedAnswer()) co_return true;
  const std::optional<int> plans = env_.loadedPlanCount();
  if (!plans || *plans > 0) co_return true;
  if (env_.leavePromptShown()) co_return true;
  env_.markLeavePromptShown();
  const DialogQuestion question = solverLeaveDialog();
  const std::optional<int> answer = co_await env_.ask(shell_, question);
  if (!mounted() || !answer) co_return false;
  if (*answer == 0) co_return true;
  env_.saveAnswerAsPlan();
  co_return false;
}

QCoro::Task<bool> ShellGuards::confirmUnsavedPlanChanges(const QString& message) {
  const std::optional<QString> planId = env_.effectiveSelectedPlanId();
  if (!planId) co_return true;
  const DialogQuestion question = unsavedPlanDialog(message);
  const std::optional<int> answer = co_await env_.ask(shell_, question);
  if (!answer || *answer == cancelChoice) co_return false;
  if (*answer == discardChoice) {
    env_.discardPlan(*planId);
    co_return true;
  }
  try {
    const bool onDisk = co_await env_.savePlan(*planId);
    if (!onDisk && mounted() && env_.showMessage) env_.showMessage(sessionOnlyMessage());
    co_return mounted();
  } catch (const std::exception& error) {
    if (!mounted()) co_return false;
    if (dynamic_cast<const app::PlanEditConflict*>(&error)) {
      if (env_.showMessage) env_.showMessage(conflictMessage());
    } else if (env_.showUnexpectedError) {
      env_.showUnexpectedError(error, savePlanChanges());
    }
    co_return false;
  }
}

QCoro::Task<bool> ShellGuards::confirmAppClose() {
  if (!mounted()) co_return false;
  if (env_.sessionChangesNotOnDisk()) {
    const DialogQuestion question = exitDialog();
    const std::optional<int> answer = co_await env_.ask(shell_, question);
    co_return answer == 1;
  }
  if (env_.planDirty()) {
    const bool allowed = co_await confirmUnsavedPlanChanges(exitingMessage());
    if (!mounted() || !allowed) co_return false;
  }
  if (env_.destination() == ShellDestination::settings) co_return co_await confirmSettingsBeforeLeaving();
  co_return true;
}

void ShellGuards::onWindowClose() {
  if (closeInProgress_) return;
  closeInProgress_ = true;
  QCoro::connect(handleWindowClose(), shell_.data(), [] {});
}

QCoro::Task<void> ShellGuards::handleWindowClose() {
  try {
    const bool close = co_await confirmAppClose();
    if (!mounted()) co_return;
    if (!close) {
      closeInProgress_ = false;
      co_return;
    }
    try {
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
