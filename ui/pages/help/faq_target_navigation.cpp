/*
 * Turns a help action's target into navigation. openFaqTarget sends screens and settings tabs
 * straight to the navigator; the four plan tabs go through openPlanTab, whose request carries a
 * prepare callback that runs choosePlan to fill in the plan, wait for the list or ask for a new
 * one. PlanTabOpening is shared by these coroutines and carries a creation failure back to the
 * caller. Apart from that, revealCardWhenShown polls a window until a card can be scrolled to.
 */
#include "ui/pages/help/faq_target_navigation.h"

#include <QPointer>
#include <QTimer>
#include <exception>
#include <memory>

#include "app/state/account/auth_state_notifier.h"
#include "app/state/navigation/navigator.h"
#include "app/state/plans/plans_provider.h"
#include "ui/controls/scroll_into_view.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {

// Outside the anonymous namespace: a coroutine frame holds it.
struct PlanTabOpening {
  // Turns null if the page is destroyed while a coroutine is suspended.
  QPointer<QWidget> page;
  app::reactive::ProviderContainer* container = nullptr;
  NewPlanAsker askNewPlan;
  // A failure of creating the plan, which the New Plan step reports only to its callback.
  std::exception_ptr failure;
};

namespace {

bool signedOutAfterEarlierSignIn(app::reactive::ProviderContainer& container) {
  const app::reactive::AsyncValue<app::AuthState> auth = container.read(app::authStateProvider);
  // While the sign-in state is loading or has failed nothing is known, so the caller takes the
  // ordinary way and waits for the plan list.
  if (auth.isLoading() || auth.hasError() || !auth.hasValue()) return false;
  const auto* signedOut = std::get_if<app::AuthSignedOut>(&auth.value());
  return signedOut && signedOut->hasPriorLogin;
}

bool stillShown(const QPointer<QWidget>& page) {
  return page && page->isVisible();
}

// Fills in the plan the tab opens on; false drops the move. The plan the user is working on stays
// selected: the help speaks of "the plan you are editing".
QCoro::Task<bool> choosePlan(std::shared_ptr<PlanTabOpening> opening, app::NavigationRequest* request) {
  app::reactive::ProviderContainer& container = *opening->container;
  if (const std::optional<std::string> selected = container.read(app::effectiveSelectedPlanIdProvider)) {
    request->planId = *selected;
    co_return true;
  }
  if (signedOutAfterEarlierSignIn(container)) {
    // Keeps the selection as it is when there is no plan.
    if (const engine::FinancialPlanPtr plan = container.read(app::defaultPlanProvider)) request->planId = plan->id;
    co_return true;
  }
  QCoro::Task<app::PlanList> loading = container.readFuture(app::plansProvider);
  co_await std::move(loading);
  // The user may have left the help page during the wait; the move is then dropped instead of
  // pulling them away.
  if (!stillShown(opening->page)) co_return false;
  if (const engine::FinancialPlanPtr plan = container.read(app::defaultPlanProvider)) {
    request->planId = plan->id;
    co_return true;
  }
  // An error while creating goes to this callback, which stores it in the shared opening;
  // openPlanTab rethrows it after the navigator is done.
  const auto creating =
      askAndCreatePlan(opening->page, container, opening->askNewPlan,
                       [opening](const std::exception&) { opening->failure = std::current_exception(); });
  QCoro::Task<bool> asking = creating(*request);
  const bool created = co_await std::move(asking);
  co_return created&& stillShown(opening->page);
}

QCoro::Task<bool> openPlanTab(app::reactive::ProviderContainer& container, app::PlanWorkspaceTab tab, QWidget* page,
                              NewPlanAsker askNewPlan) {
  const auto opening = std::make_shared<PlanTabOpening>(
      PlanTabOpening{.page = page, .container = &container, .askNewPlan = std::move(askNewPlan)});
  app::NavigationRequest request{
      .destination = app::ShellDestination::planWorkspace,
      .workspaceTab = tab,
      .prepare = [opening](app::NavigationRequest& move) { return choosePlan(opening, &move); }};
  QCoro::Task<bool> going = container.notifier(app::navigatorProvider)->go(std::move(request));
  const bool opened = co_await std::move(going);
  // Checked before the result, so that a failed creation is not mistaken for the user cancelling,
  // which just returns false.
  if (opening->failure) std::rethrow_exception(opening->failure);
  co_return opened;
}

constexpr int revealTickMs = 50;
// 60 ticks of 50 ms: the polling gives up after about 3 seconds.
constexpr int revealTicks = 60;

}  // namespace

std::optional<QString> planSettingsCardOf(std::string_view actionId) {
  if (actionId == "plan-settings") return QStringLiteral("assumptions-card");
  if (actionId == "plan-strategies") return QStringLiteral("cash-policy-editor");
  if (actionId == "roth-strategies" || actionId == "roth-optimal" || actionId == "step-refine") {
    return QStringLiteral("roth-conversion-card");
  }
  return std::nullopt;
}

void revealCardWhenShown(QWidget* window, const QString& key) {
  if (!window) return;
  // The page fills its cards over its first turns, which moves them: the card is revealed once
  // its place has held for a tick.
  auto* timer = new QTimer(window);
  timer->setInterval(revealTickMs);
  auto lastPlace = std::make_shared<std::optional<int>>();
  auto ticks = std::make_shared<int>(0);
  // The timer belongs to the window and is also the connection's context, so the lambda with its
  // raw window pointer goes when they do.
  QObject::connect(timer, &QTimer::timeout, timer, [timer, window, key, lastPlace, ticks] {
    auto* card = window->findChild<QWidget*>(key);
    const std::optional<int> place =
        card && card->isVisible() ? std::optional(card->mapTo(window, QPoint(0, 0)).y()) : std::nullopt;
    // A place counts as settled when two ticks in a row agree: y values of 300, 420, 420 scroll on
    // the third. A missing or hidden card has no place, and two such ticks do not count.
    const bool settled = place && place == *lastPlace;
    if (settled) scrollToTopOfView(*card, Spacing::lg);
    *lastPlace = place;
    // Ends the polling after one scroll; a timer left running would pull the view back whenever
    // the user scrolled away.
    if (settled || ++*ticks == revealTicks) timer->deleteLater();
  });
  timer->start();
}

std::optional<app::PlanWorkspaceTab> faqTargetPlanTab(FaqTarget target) {
  switch (target) {
    case FaqTarget::planProjection: return app::PlanWorkspaceTab::projection;
    case FaqTarget::planIncomeExpenses: return app::PlanWorkspaceTab::cashFlow;
    case FaqTarget::planSimulation: return app::PlanWorkspaceTab::simulation;
    case FaqTarget::planSettings: return app::PlanWorkspaceTab::assumptions;
    default: return std::nullopt;
  }
}

QCoro::Task<bool> openFaqTarget(app::reactive::ProviderContainer& container, FaqTarget target, QWidget* page,
                                NewPlanAsker askNewPlan) {
  const std::shared_ptr<app::Navigator> navigator = container.notifier(app::navigatorProvider);
  switch (target) {
    case FaqTarget::dashboard: return navigator->go({.destination = app::ShellDestination::dashboard});
    case FaqTarget::currentFinancials: return navigator->go({.destination = app::ShellDestination::currentFinancials});
    case FaqTarget::history: return navigator->go({.destination = app::ShellDestination::history});
    case FaqTarget::findAnswers: return navigator->go({.destination = app::ShellDestination::solver});
    case FaqTarget::settingsUsers: return navigator->openSettings(app::SettingsTab::household);
    case FaqTarget::settingsPlanning:
    case FaqTarget::settingsDisplay: return navigator->openSettings(app::SettingsTab::preferences);
    case FaqTarget::settingsDataStore: return navigator->openSettings(app::SettingsTab::backupRestore);
    case FaqTarget::planProjection:
    case FaqTarget::planIncomeExpenses:
    case FaqTarget::planSimulation:
    case FaqTarget::planSettings: break;
  }
  // The dereference relies on the two switches agreeing: a target that breaks out above must have
  // a tab in faqTargetPlanTab, since an empty optional must not be dereferenced.
  return openPlanTab(container, *faqTargetPlanTab(target), page, std::move(askNewPlan));
}

}  // namespace kestrova::ui
