#pragma once

// The one way to move between pages.
//
// Every change of destination, workspace tab or selected plan that a user makes goes through
// `Navigator::go` (or one of its helpers): it runs the leave checks of what is shown now, and
// only when all of them let the move go on does it change the navigation state. Pages, the shell
// and the state containers never set the destination, the selected plan, the workspace tab or the
// settings tab themselves.
//
//   const auto navigator = container.notifier(app::navigatorProvider);
//   navigator->go({.destination = app::ShellDestination::currentFinancials});  // a destination
//   navigator->openSettings(app::SettingsTab::about);                          // a settings tab
//   navigator->openPlan(planId, app::PlanWorkspaceTab::cashFlow);             // a plan's tab
//   navigator->go({.workspaceTab = app::PlanWorkspaceTab::assumptions});      // a tab of the plan shown
//
// Each answers (as a task) whether the move was made; a click handler may start it and forget it,
// through QCoro::connect with a handler for its failures. Inside a coroutine, name the request and
// the task before awaiting them (GCC 12 destroys temporaries of an awaited call twice).
//
// A page that holds unsaved work registers a leave check while it shows and drops it when it is
// hidden: ui's LeaveCheckWhileShown does both for a widget. A check is a coroutine that gets the
// pending move (from and to, the plan shown and the plan opened, whether the app is closing) and
// answers whether leaving may go on; it asks the user through the ui's dialogs, saves or discards,
// and checks after every await that its page is still there. A check decides for itself which
// moves concern it (`PendingMove::leaves`, `switchesPlans`); a move within the page should pass.
//
// A move still waiting on a check or its preparing step when the user starts another is dropped
// once the wait ends: the latest choice wins.
//
// Order: the Settings page's guard (its registry, consulted whether or not the page registered
// one) when the move leaves Settings, then the registered checks in the order they were
// registered. Quitting runs the registered checks with `closing` set, then the Settings guard
// while Settings shows.

#include <qcoro/qcorotask.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "app/reactive/notifier.h"
#include "app/reactive/providers.h"
#include "app/state/navigation/leave_check.h"
#include "app/state/navigation/navigation_provider.h"
#include "app/state/plans/plan_selection.h"

namespace kestrova::app {

// What a move changes; a field not given stays as it is. Without a destination, a plan or a
// workspace tab opens the plan workspace and a settings tab the Settings page. A plan tab is set
// in this order: the selected plan, then the workspace tab, then the destination.
struct NavigationRequest {
  std::optional<ShellDestination> destination;
  std::optional<std::string> planId;
  std::optional<PlanWorkspaceTab> workspaceTab;
  // Opening Settings without one opens its Household tab.
  std::optional<SettingsTab> settingsTab;
  // A step of the move's own between the checks and the change (the New Plan dialog, choosing
  // the plan Find Answers starts from): it may fill in the request, and false drops the move.
  std::function<QCoro::Task<bool>(NavigationRequest& request)> prepare;
};

// The navigation container's guarded entry, kept for the life of the container.
class Navigator : public reactive::Notifier<std::monostate>, public std::enable_shared_from_this<Navigator> {
 public:
  std::monostate build(reactive::Ref& ref) override;

  // Runs the checks, then `prepare`, then changes the navigation state; whether it did.
  QCoro::Task<bool> go(NavigationRequest request);
  // The plan in the workspace, on `tab` when given, else on the tab shown last.
  QCoro::Task<bool> openPlan(std::string planId, std::optional<PlanWorkspaceTab> tab = std::nullopt);
  QCoro::Task<bool> openSettings(SettingsTab tab = SettingsTab::household);

  // The checks of quitting, in the close sequence's order; whether the app may close.
  QCoro::Task<bool> confirmClose();

  // Consulted from now until the registration is dropped.
  LeaveCheckRegistration registerLeaveCheck(LeaveCheck check);

  // Not a move of the user's, so no check runs: the selection repaired after the plans changed
  // (a plan deleted, a backup restored, the list reloaded). Selects `planId` (none clears the
  // selection), then shows `destination` when given.
  void repairSelectionUnguarded(std::optional<std::string> planId,
                                std::optional<ShellDestination> destination = std::nullopt);

 private:
  PendingMove pendingMove(const NavigationRequest& request, bool closing);
  QCoro::Task<bool> settingsGuardAllows();
  QCoro::Task<bool> registeredChecksAllow(PendingMove move);
  void apply(const NavigationRequest& request, ShellDestination destination);
  void show(ShellDestination destination, std::optional<SettingsTab> settingsTab);

  // Whether a move started after the one numbered `move`.
  bool superseded(std::uint64_t move) const { return move != movesStarted_; }

  std::shared_ptr<LeaveCheckList> checks_ = std::make_shared<LeaveCheckList>();
  std::uint64_t movesStarted_ = 0;
};

extern const reactive::NotifierProvider<Navigator> navigatorProvider;

}  // namespace kestrova::app
