#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/reactive/provider_container.h"
#include "app/state/navigation/leave_check.h"
#include "app/state/plans/plan_review_provider.h"
#include "ui/dialogs/dialog_asker.h"
#include "ui/shell/window_close_controller.h"

namespace kestrova::ui {

// What the close sequence needs besides the app's state.
struct ShellGuardEnvironment {
  // Stops the assistant bridge; its failures are ignored.
  std::function<QCoro::Task<void>()> stopAssistantBridge;
  // Reports an unexpected error with its action and shows "Unable to <action>. Please try again."
  std::function<void(const std::exception& error, const QString& action)> showUnexpectedError;
  std::function<void(const QString& message)> showMessage;
  WindowCloseController* closeController = nullptr;
  DialogAsker ask = askWithDialog;
  // How long quitting waits for copies to disk still in flight before it asks about changes
  // that are not on disk; the window keeps answering meanwhile.
  std::chrono::milliseconds copySettleLimit = std::chrono::seconds(5);
};

// The plan workspace's question about unsaved changes, and the close sequence every way of
// quitting ends in. Every step after an await checks that the shell is still there.
class ShellGuards : public WindowEventListener {
 public:
  ShellGuards(QWidget* shell, app::reactive::ProviderContainer& container, ShellGuardEnvironment environment);

  // The plan workspace's leave check: while a plan has unsaved changes, a move that leaves the
  // workspace or opens another plan asks to save them first, and so does quitting.
  QCoro::Task<bool> confirmLeavingPlan(app::PendingMove move);
  // The window's close: one sequence at a time.
  void onWindowClose() override;
  bool closeInProgress() const { return closeInProgress_; }

  // Session changes not on disk: that question alone; else the checks of what shows.
  QCoro::Task<bool> confirmAppClose();

 private:
  // Asks once about the drafts; Save saves each, Discard drops each.
  QCoro::Task<bool> confirmUnsavedPlanChanges(QString message, std::vector<std::string> planIds);
  QCoro::Task<bool> savePlan(std::shared_ptr<app::PlanReviewNotifier> review);
  // Whether the session holds changes the encrypted file will lack, once the copies in flight
  // have landed or failed (within the limit).
  QCoro::Task<bool> sessionChangesStayOffDisk();
  QCoro::Task<void> handleWindowClose();
  bool mounted() const { return !shell_.isNull(); }

  QPointer<QWidget> shell_;
  app::reactive::ProviderContainer& container_;
  ShellGuardEnvironment env_;
  bool closeInProgress_ = false;
};

}  // namespace kestrova::ui
