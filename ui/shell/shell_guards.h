#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "ui/dialogs/dialog_asker.h"
#include "ui/pages/shell_destination.h"
#include "ui/shell/window_close_controller.h"

namespace kestrova::ui {

// The settings page's leave guard: whether it holds unsaved changes, and the step before leaving
// (true lets the shell go on).
struct SettingsLeaveGuard {
  std::function<bool()> hasUnsavedChanges;
  std::function<QCoro::Task<bool>()> beforeLeaving;
};

// What the guards read and call of the app's state.
struct ShellGuardEnvironment {
  std::function<bool()> planDirty;
  std::function<bool()> sessionChangesNotOnDisk;
  std::function<std::optional<QString>()> effectiveSelectedPlanId;
  std::function<ShellDestination()> destination;
  // Saves the plan's draft; answers whether it reached the disk (false: this session only).
  // Throws on failure; PlanEditConflict is told apart.
  std::function<QCoro::Task<bool>(const QString& planId)> savePlan;
  std::function<void(const QString& planId)> discardPlan;
  std::function<std::optional<SettingsLeaveGuard>()> settingsGuard;
  // Find Answers: an unsaved answer, whether plans are loaded and how many, the once-per-run
  // offer, and saving the answer as a plan.
  std::function<bool()> hasUnsavedAnswer;
  std::function<std::optional<int>()> loadedPlanCount;
  std::function<bool()> leavePromptShown;
  std::function<void()> markLeavePromptShown;
  std::function<void()> saveAnswerAsPlan;
  // Stops the assistant bridge; its failures are ignored.
  std::function<QCoro::Task<void>()> stopAssistantBridge;
  // Reports an unexpected error with its action and shows "Unable to <action>. Please try again."
  std::function<void(const std::exception& error, const QString& action)> showUnexpectedError;
  std::function<void(const QString& message)> showMessage;
  WindowCloseController* closeController = nullptr;
  DialogAsker ask = askWithDialog;
};

// The questions before leaving unsaved work and the close sequence every way of quitting ends in.
// Every step after an await checks that the shell is still there.
class ShellGuards : public WindowEventListener {
 public:
  ShellGuards(QWidget* shell, ShellGuardEnvironment environment);

  // Whether a move to the target (and, for a plan switch, the next plan) may go on.
  QCoro::Task<bool> confirmContextSwitch(ShellDestination target, std::optional<QString> nextPlanId = std::nullopt);
  // The window's close: one sequence at a time.
  void onWindowClose() override;
  bool closeInProgress() const { return closeInProgress_; }

  QCoro::Task<bool> confirmUnsavedPlanChanges(const QString& message);
  QCoro::Task<bool> confirmAppClose();

 private:
  QCoro::Task<void> handleWindowClose();
  QCoro::Task<bool> confirmSettingsBeforeLeaving();
  QCoro::Task<bool> offerToSaveAnswerBeforeLeaving();
  bool mounted() const { return !shell_.isNull(); }

  QPointer<QWidget> shell_;
  ShellGuardEnvironment env_;
  bool closeInProgress_ = false;
};

}  // namespace kestrova::ui
