#pragma once

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "app/reactive/provider_container.h"
#include "app/reactive/subscription.h"
#include "app/state/navigation/navigator.h"
#include "engine/plan/financial_plan.h"
#include "ui/controls/next_turn_call.h"
#include "ui/dialogs/create_plan_dialog.h"
#include "ui/dialogs/name_dialog.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/shell_guards.h"
#include "ui/shell/shell_view_model.h"

namespace kestrova::ui {

// What the shell is given besides the app's state: what the close sequence needs of its host,
// the destinations' pages, and the dialogs (tests script them).
struct ShellControllerOptions {
  ShellGuardEnvironment guards;
  // The page of each destination and workspace tab; tests give pages of their own.
  PageRoutes routes = pageRoutes();
  // The theme the application shows now, for the pages that paint with it.
  std::function<AppTheme()> theme;
  NameAsker askName = askForName;
  NewPlanAsker askNewPlan = askForNewPlan;
};

// Runs the shell over the app's state: renders the navigation, the plans list and the selection
// as they are published, runs every move through the navigator with the plan's unsaved-changes
// check registered, asks what the plan operations need and calls them, keeps
// the selection in step with the plans list, and runs the close sequence on the window's close.
// It registers with the close controller and turns close interception on while it lives.
class ShellController : public QObject {
  Q_OBJECT

 public:
  ShellController(app::reactive::ProviderContainer& container, ShellControllerOptions options,
                  QObject* parent = nullptr);
  ~ShellController() override;

  AppShell* shell() const { return shell_; }
  ShellGuards& guards() { return *guards_; }
  const ShellViewModel& model() const { return model_; }

  // Whether the leave checks let the shell move there.
  QCoro::Task<bool> openDestination(ShellDestination destination);
  QCoro::Task<void> openPlan(QString planId);
  QCoro::Task<void> createPlan();
  QCoro::Task<void> answerQuestion(QString planId);
  QCoro::Task<void> toggleDefaultPlan(QString planId);
  QCoro::Task<void> duplicatePlan(QString planId);
  QCoro::Task<void> deletePlan(QString planId);
  // The requests of the shell's own controls; the menu bar makes the same ones.
  ShellCallbacks callbacks();

 private:
  MoneyDisplayModeSelector::Save saveMoneyDisplayMode();
  void listenToState();
  void scheduleRender();
  void render();
  ShellViewModel readModel();
  void scheduleSelectionSync();
  void watchPlansFailure();
  void checkPendingKeyRead();
  void retryPlans();
  QCoro::Task<void> persistSession();
  void showUnreadableDataNotice();
  // Runs an operation started from a click; its failures are reported, never thrown on.
  void run(QCoro::Task<void> operation, const QString& action);
  void runMove(app::NavigationRequest request);
  engine::FinancialPlanPtr storedPlan(const QString& planId);
  bool mounted() const { return !shell_.isNull(); }

  app::reactive::ProviderContainer& container_;
  ShellControllerOptions options_;
  ShellViewModel model_;
  QPointer<AppShell> shell_;
  std::unique_ptr<ShellGuards> guards_;
  // The plan's unsaved-changes question, consulted on every move for the controller's life: the
  // page of a plan is built a turn after the move that opens it, and a move made in between
  // must ask too.
  app::LeaveCheckRegistration planLeaveCheck_;
  WindowCloseController* closeController_;
  std::vector<app::reactive::Subscription> subscriptions_;
  app::reactive::Subscription draftSubscription_;
  std::optional<std::string> watchedDraftId_;
  NextTurnCall nextRender_{this, [this] { render(); }};
  bool rendered_ = false;
  bool selectionSyncPending_ = false;
  // The last locked-data failure with a pending key read, so that each read is waited on once.
  std::exception_ptr lastLockedFailure_;
  // That failure's key read while it runs, and the shell's own timer that looks whether it ended.
  std::optional<std::shared_future<void>> pendingKeyRead_;
  QTimer keyReadCheck_;
};

}  // namespace kestrova::ui
