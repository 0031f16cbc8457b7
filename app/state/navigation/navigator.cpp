/*
 * Moves the user between pages, plans and tabs, asking first whether the current page may be left.
 * A move is described once, passes the Settings guard, the registered checks and its own preparing
 * step, and only then is written to the selection, tab and navigation notifiers. Each of these
 * steps may suspend, so the navigator tests after each that it is still live and that no newer
 * move has begun. Quitting asks the same questions in another order and writes nothing.
 */
#include "app/state/navigation/navigator.h"

#include "app/reactive/ref.h"
#include "app/state/navigation/settings_navigation_guard.h"

namespace kestrova::app {
namespace {

ShellDestination destinationOf(const NavigationRequest& request, ShellDestination current) {
  if (request.destination) return *request.destination;
  if (request.planId || request.workspaceTab) return ShellDestination::planWorkspace;
  if (request.settingsTab) return ShellDestination::settings;
  return current;
}

}  // namespace

std::monostate Navigator::build(reactive::Ref& ref) {
  // The registrations live here, so the navigator stays while nobody watches it.
  ref.keepAlive();
  return {};
}

QCoro::Task<bool> Navigator::go(NavigationRequest request) {
  // Holds the navigator while the coroutine is suspended; its state may still end meanwhile, hence
  // the isLive tests.
  const auto self = shared_from_this();
  // If this is move 1 and another starts during a wait, the counter reads 2, so move 1 sees a
  // difference and answers false.
  const std::uint64_t number = ++movesStarted_;
  // Described before any wait, so the checks do not see a plan that the preparing step names
  // later.
  const PendingMove move = pendingMove(request, false);
  if (move.leaves(ShellDestination::settings)) {
    QCoro::Task<bool> asking = settingsGuardAllows();
    if (!co_await std::move(asking) || !isLive() || superseded(number)) co_return false;
  }
  QCoro::Task<bool> checking = registeredChecksAllow(move);
  if (!co_await std::move(checking) || !isLive() || superseded(number)) co_return false;
  if (request.prepare) {
    QCoro::Task<bool> preparing = request.prepare(request);
    if (!co_await std::move(preparing) || !isLive() || superseded(number)) co_return false;
  }
  // Worked out again from the request, because the preparing step may have filled in a plan, tab
  // or destination.
  apply(request, destinationOf(request, move.from));
  co_return true;
}

QCoro::Task<bool> Navigator::openPlan(std::string planId, std::optional<PlanWorkspaceTab> tab) {
  return go({.planId = std::move(planId), .workspaceTab = tab});
}

QCoro::Task<bool> Navigator::openSettings(SettingsTab tab) {
  return go({.destination = ShellDestination::settings, .settingsTab = tab});
}

QCoro::Task<bool> Navigator::confirmClose() {
  const auto self = shared_from_this();
  // Takes no move number: quitting neither drops a waiting move nor is dropped by a new one.
  const PendingMove move = pendingMove({}, true);
  QCoro::Task<bool> checking = registeredChecksAllow(move);
  if (!co_await std::move(checking) || !isLive()) co_return false;
  if (!move.leaves(ShellDestination::settings)) co_return true;
  QCoro::Task<bool> asking = settingsGuardAllows();
  co_return co_await std::move(asking);
}

LeaveCheckRegistration Navigator::registerLeaveCheck(LeaveCheck check) {
  return checks_->add(std::move(check));
}

void Navigator::repairSelectionUnguarded(std::optional<std::string> planId,
                                         std::optional<ShellDestination> destination) {
  ref().notifier(selectedPlanIdProvider)->set(std::move(planId));
  // Without a destination the page stays as it is.
  if (destination) show(*destination, std::nullopt);
}

PendingMove Navigator::pendingMove(const NavigationRequest& request, bool closing) {
  const ShellDestination current = ref().read(navigationProvider).destination;
  // Quitting has equal from and to, so a check can tell it from staying only by the closing flag.
  return {.from = current,
          .to = closing ? current : destinationOf(request, current),
          .fromPlanId = ref().read(effectiveSelectedPlanIdProvider),
          .toPlanId = request.planId,
          .closing = closing};
}

QCoro::Task<bool> Navigator::settingsGuardAllows() {
  const std::shared_ptr<SettingsNavigationGuardRegistry> registry = ref().read(settingsNavigationGuardRegistryProvider);
  QCoro::Task<bool> asking = registry->mayLeave();
  co_return co_await std::move(asking);
}

QCoro::Task<bool> Navigator::registeredChecksAllow(PendingMove move) {
  // The list is held here as well, so it outlasts the waits in the loop.
  const std::shared_ptr<LeaveCheckList> checks = checks_;
  for (const std::uint64_t id : checks->ids()) {
    // A page hidden while an earlier check waited for the user no longer has a say.
    const std::optional<LeaveCheck> check = checks->find(id);
    if (!check) continue;
    // A coroutine lambda reads its captures from the function object, so the local copy must live
    // until the answer arrives, even if the registration is dropped meanwhile.
    QCoro::Task<bool> asking = (*check)(move);
    if (!co_await std::move(asking)) co_return false;
  }
  co_return true;
}

void Navigator::apply(const NavigationRequest& request, ShellDestination destination) {
  if (request.planId) ref().notifier(selectedPlanIdProvider)->set(*request.planId);
  if (request.workspaceTab) ref().notifier(planWorkspaceTabProvider)->set(*request.workspaceTab);
  show(destination, request.settingsTab);
}

// The notifier's own show is private, so each destination maps to its public method. The tab
// matters for Settings alone.
void Navigator::show(ShellDestination destination, std::optional<SettingsTab> settingsTab) {
  NavigationNotifier& navigation = *ref().notifier(navigationProvider);
  switch (destination) {
    case ShellDestination::dashboard: navigation.showDashboard(); break;
    case ShellDestination::currentFinancials: navigation.showCurrentFinancials(); break;
    case ShellDestination::history: navigation.showHistory(); break;
    case ShellDestination::solver: navigation.showSolver(); break;
    case ShellDestination::planWorkspace: navigation.showPlanWorkspace(); break;
    case ShellDestination::help: navigation.showHelp(); break;
    case ShellDestination::settings: navigation.showSettings(settingsTab.value_or(SettingsTab::household)); break;
  }
}

const reactive::NotifierProvider<Navigator> navigatorProvider("navigatorProvider");

}  // namespace kestrova::app
