#include "ui/shell/shell_controller.h"

#include <qcoro/qcorotimer.h>
#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <thread>

#include "app/data/id_generator.h"
#include "app/state/core/locked_data_notice.h"
#include "app/state/core/tavorin_database_provider.h"
#include "app/state/core/unreadable_database_notice.h"
#include "app/state/navigation/navigation_provider.h"
#include "app/state/plans/new_plan.h"
#include "app/state/plans/plan_dirty_provider.h"
#include "app/state/plans/plan_review_provider.h"
#include "app/state/plans/plan_selection.h"
#include "app/state/plans/plans_provider.h"
#include "app/state/settings/global_settings_provider.h"
#include "app/store/store_errors.h"
#include "ui/text/plan_date_range.h"
#include "ui/text/texts.h"

namespace kestrova::ui {
namespace {

QString text(const char* utf8) {
  return QString::fromUtf8(utf8);
}
QString qs(const std::string& utf8) {
  return QString::fromStdString(utf8);
}

ShellPlanEntry entryOf(const engine::FinancialPlan& plan, const engine::UserAccountContext* household) {
  return {qs(plan.id), qs(plan.name), qs(planDateRangeText(plan, household))};
}

bool isLocked(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const app::DomainDatabaseLocked&) {
    return true;
  } catch (...) {
    return false;
  }
}

std::optional<std::shared_future<void>> pendingKeyRead(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const app::DomainDatabaseLocked& locked) {
    return locked.pending();
  } catch (...) {
    return std::nullopt;
  }
}

// The questions, built outside the coroutines (GCC 12 miscompiles string literals in them).
NameQuestion duplicateQuestion(const QString& planName) {
  return {.key = QStringLiteral("duplicate-plan-dialog"),
          .title = text(Texts::duplicatePlanTitle),
          .fieldLabel = text(Texts::planName),
          .initialText = planName + text(Texts::copySuffix),
          .confirmButton = text(Texts::duplicate)};
}

DialogQuestion deleteQuestion(const QString& planName) {
  return {.key = QStringLiteral("delete-plan-dialog"),
          .title = text(Texts::deletePlanTitle),
          .text = Texts::deletePlanBody(planName),
          .buttons = {text(Texts::cancel), text(Texts::deleteAction)},
          .filledButton = 1,
          .filledIsDanger = true};
}

DialogQuestion unreadableDataQuestion() {
  return {.key = QStringLiteral("unreadable-data-dialog"),
          .title = text(Texts::unreadableDataTitle),
          .text = text(Texts::unreadableDataBody),
          .buttons = {text(Texts::ok)},
          .filledButton = 0};
}

QString createThePlan() {
  return QStringLiteral("create the plan");
}
QString unlockSavedData() {
  return QStringLiteral("unlock saved data");
}

}  // namespace

ShellController::ShellController(app::reactive::ProviderContainer& container, ShellControllerOptions options,
                                 QObject* parent)
    : QObject(parent),
      container_(container),
      options_(std::move(options)),
      closeController_(options_.guards.closeController) {
  shell_ = new AppShell(callbacks(), saveMoneyDisplayMode(), options_.routes,
                        PageContext{.container = &container_, .theme = options_.theme});
  ShellGuardEnvironment environment = options_.guards;
  fillGuardHooks(environment);
  guards_ = std::make_unique<ShellGuards>(shell_, std::move(environment));
  if (closeController_) {
    closeController_->addListener(guards_.get());
    closeController_->setPreventClose(true);
  }
  listenToState();
  render();
}

ShellController::~ShellController() {
  if (closeController_) {
    closeController_->removeListener(guards_.get());
    closeController_->setPreventClose(false);
  }
}

MoneyDisplayModeSelector::Save ShellController::saveMoneyDisplayMode() {
  return [this](app::MoneyDisplayMode mode, std::function<void(bool)> done) {
    QCoro::connect(
        [](std::shared_ptr<app::GlobalSettingsNotifier> settings, app::MoneyDisplayMode chosen) -> QCoro::Task<bool> {
          try {
            co_await settings->updateMoneyDisplayMode(chosen);
            co_return true;
          } catch (const std::exception&) {
            co_return false;
          }
        }(container_.notifier(app::globalSettingsProvider), mode),
        this, std::move(done));
  };
}

void ShellController::fillGuardHooks(ShellGuardEnvironment& environment) {
  environment.planDirty = [this] { return container_.read(app::planDirtyProvider); };
  environment.sessionChangesNotOnDisk = [this] {
    return container_.read(app::tavorinDatabaseProvider)->hasUnsavedSessionChanges();
  };
  environment.destination = [this] { return model_.destination; };
  environment.effectiveSelectedPlanId = [this] { return model_.effectiveSelectedPlanId; };
  environment.savePlan = [this](QString planId) -> QCoro::Task<bool> {
    const auto review = container_.notifier(app::planReviewProvider(planId.toStdString()));
    QCoro::Task<app::PersistenceOutcome> saving = review->save();
    const app::PersistenceOutcome outcome = co_await std::move(saving);
    co_return outcome == app::PersistenceOutcome::persisted;
  };
  environment.discardPlan = [this](const QString& planId) {
    container_.notifier(app::planReviewProvider(planId.toStdString()))->discard();
  };
}

void ShellController::listenToState() {
  const auto changed = [this](const auto&, const auto&) { scheduleRender(); };
  subscriptions_.push_back(container_.listen(app::navigationProvider, changed));
  subscriptions_.push_back(container_.listen(app::plansProvider, [this](const auto&, const auto&) {
    watchPlansFailure();
    scheduleRender();
  }));
  subscriptions_.push_back(container_.listen(app::selectedPlanIdProvider, changed));
  subscriptions_.push_back(container_.listen(app::effectiveSelectedPlanIdProvider, changed));
  subscriptions_.push_back(container_.listen(app::selectedPlanProvider, changed));
  subscriptions_.push_back(container_.listen(app::planWorkspaceTabProvider, changed));
  subscriptions_.push_back(container_.listen(app::globalSettingsProvider, changed));
  subscriptions_.push_back(container_.listen(app::lockedDataNoticeProvider, changed));
  // Only a raise seen while listening shows the notice.
  subscriptions_.push_back(container_.listen(
      app::unreadableDatabaseNoticeProvider,
      [this](const app::reactive::AsyncValue<bool>& previous, const app::reactive::AsyncValue<bool>& next) {
        const bool wasRaised = previous.valueOrNull() && *previous.valueOrNull();
        if (!wasRaised && next.valueOrNull() && *next.valueOrNull()) showUnreadableDataNotice();
      }));
}

void ShellController::scheduleRender() {
  if (renderPending_) return;
  renderPending_ = true;
  // Publications come in bursts: the shell renders once after them.
  QTimer::singleShot(0, this, [this] {
    renderPending_ = false;
    render();
  });
}

void ShellController::render() {
  if (!mounted()) return;
  ShellViewModel next = readModel();
  // An unchanged model leaves the sidebar as it is (an open tile menu stays open).
  if (next != model_ || !rendered_) {
    model_ = std::move(next);
    shell_->render(model_);
    rendered_ = true;
  }
  const auto settings = container_.read(app::globalSettingsProvider);
  const app::GlobalSettings* loaded = settings.valueOrNull();
  shell_->moneyDisplayModeSelector()->setLoadedMode(loaded ? std::optional(loaded->moneyDisplayMode) : std::nullopt);
  scheduleSelectionSync();
}

ShellViewModel ShellController::readModel() {
  ShellViewModel m;
  const app::NavigationState navigation = container_.read(app::navigationProvider);
  m.destination = navigation.destination;
  m.navigationExpanded = navigation.isNavigationExpanded;
  m.workspaceTab = container_.read(app::planWorkspaceTabProvider);

  const auto plans = container_.read(app::plansProvider);
  m.dataLocked = (plans.hasError() && isLocked(plans.error())) || container_.read(app::lockedDataNoticeProvider);
  if (m.dataLocked) {
    m.failureAction = unlockSavedData();
    m.failureMessage = text(Texts::unlockMessage);
  } else if (plans.hasError()) {
    m.failureAction = QStringLiteral("load plans");
  }
  if (plans.hasError()) {
    m.plansState = ShellViewModel::PlansState::failed;
  } else if (plans.isLoading()) {
    m.plansState = ShellViewModel::PlansState::loading;
  } else {
    m.plansState = ShellViewModel::PlansState::loaded;
  }

  const std::optional<std::string> selectedId = container_.read(app::effectiveSelectedPlanIdProvider);
  if (selectedId) m.effectiveSelectedPlanId = qs(*selectedId);
  const engine::FinancialPlanPtr selected = container_.read(app::selectedPlanProvider);
  const bool onWorkspace = m.destination == ShellDestination::planWorkspace;
  engine::FinancialPlanPtr draft;
  if (onWorkspace && selectedId && selected) {
    if (watchedDraftId_ != selectedId) {
      draftSubscription_ = container_.listen(app::draftPlanProvider(*selectedId),
                                             [this](const auto&, const auto&) { scheduleRender(); });
      watchedDraftId_ = selectedId;
    }
    try {
      draft = container_.read(app::draftPlanProvider(*selectedId));
    } catch (const std::exception&) {
      // No draft yet: the stored plan stands in.
    }
  } else if (watchedDraftId_) {
    draftSubscription_ = {};
    watchedDraftId_.reset();
  }
  if (draft) {
    m.displayedPlanName = qs(draft->name);
  } else if (selected) {
    m.displayedPlanName = qs(selected->name);
  }
  const auto settings = container_.read(app::globalSettingsProvider);
  const app::GlobalSettings* loadedSettings = settings.valueOrNull();
  const engine::UserAccountContext* household = loadedSettings ? loadedSettings->userContext.get() : nullptr;
  // The list counts as empty while it loads or has failed.
  if (m.plansState == ShellViewModel::PlansState::loaded) {
    for (const engine::FinancialPlanPtr& plan : plans.value()) {
      m.plans.push_back(entryOf(draft && plan->id == draft->id ? *draft : *plan, household));
    }
  }
  if (loadedSettings && loadedSettings->defaultPlanId) m.defaultPlanId = qs(*loadedSettings->defaultPlanId);
  return m;
}

void ShellController::scheduleSelectionSync() {
  if (selectionSyncPending_) return;
  const std::vector<ShellPlanEntry> plans = model_.plans;
  const std::optional<QString> selectedId = model_.effectiveSelectedPlanId;
  const bool valid = selectedId && std::any_of(plans.begin(), plans.end(),
                                               [&](const ShellPlanEntry& plan) { return plan.id == *selectedId; });
  const bool needed = (!plans.empty() && !valid) || (plans.empty() && selectedId) ||
                      (plans.empty() && model_.destination == ShellDestination::planWorkspace);
  if (!needed) return;
  selectionSyncPending_ = true;
  QTimer::singleShot(0, this, [this, plans, valid] {
    if (mounted()) {
      if (plans.empty()) {
        container_.notifier(app::selectedPlanIdProvider)->set(std::nullopt);
        container_.notifier(app::navigationProvider)->showDashboard();
      } else if (!valid) {
        container_.notifier(app::selectedPlanIdProvider)->set(plans.front().id.toStdString());
      }
    }
    selectionSyncPending_ = false;
  });
}

void ShellController::watchPlansFailure() {
  const auto plans = container_.read(app::plansProvider);
  if (!plans.hasError()) return;
  const std::exception_ptr failure = plans.error();
  const std::optional<std::shared_future<void>> read = pendingKeyRead(failure);
  if (!read || failure == lastLockedFailure_) return;
  lastLockedFailure_ = failure;
  // Opens the data again by itself once the key store has answered. The read may never end (a
  // keyring prompt left open), so its waiter is a thread of its own that nobody joins.
  QPointer<ShellController> self(this);
  std::thread([read = *read, self, failure] {
    read.wait();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, failure] {
          if (self && self->mounted() && self->lastLockedFailure_ == failure) {
            self->container_.invalidate(app::tavorinDatabaseProvider);
          }
        },
        Qt::QueuedConnection);
  }).detach();
}

void ShellController::retryPlans() {
  const auto plans = container_.read(app::plansProvider);
  if (plans.hasError() && isLocked(plans.error())) {
    container_.invalidate(app::tavorinDatabaseProvider);
  } else if (plans.hasError()) {
    container_.invalidate(app::plansProvider);
  } else if (model_.dataLocked) {
    // The data is loaded but its copy to disk failed: copy it again, keeping the session's changes.
    run(persistSession(), unlockSavedData());
  }
}

QCoro::Task<void> ShellController::persistSession() {
  const std::shared_ptr<app::TavorinDatabase> database = container_.read(app::tavorinDatabaseProvider);
  QCoro::Task<app::PersistenceOutcome> persisting = database->persistCurrentSession();
  co_await std::move(persisting);
}

void ShellController::showUnreadableDataNotice() {
  container_.notifier(app::unreadableDatabaseNoticeProvider)->dismiss();
  if (!mounted()) return;
  QCoro::connect(options_.guards.ask(shell_, unreadableDataQuestion()), this, [](std::optional<int>) {});
}

void ShellController::run(QCoro::Task<void> operation, const QString& action) {
  QCoro::connect(
      [](QCoro::Task<void> task, QPointer<ShellController> self, QString label) -> QCoro::Task<void> {
        try {
          co_await std::move(task);
        } catch (const std::exception& error) {
          if (self && self->options_.guards.showUnexpectedError)
            self->options_.guards.showUnexpectedError(error, label);
        }
      }(std::move(operation), this, action),
      this, [] {});
}

engine::FinancialPlanPtr ShellController::storedPlan(const QString& planId) {
  const auto plans = container_.read(app::plansProvider);
  if (const app::PlanList* list = plans.valueOrNull()) {
    for (const engine::FinancialPlanPtr& plan : *list) {
      if (plan->id == planId.toStdString()) return plan;
    }
  }
  return nullptr;
}

QCoro::Task<bool> ShellController::openDestination(ShellDestination destination) {
  const bool allowed = co_await guards_->confirmContextSwitch(destination);
  if (!allowed || !mounted()) co_return false;
  app::NavigationNotifier& navigation = *container_.notifier(app::navigationProvider);
  switch (destination) {
    case ShellDestination::dashboard: navigation.showDashboard(); break;
    case ShellDestination::currentFinancials: navigation.showCurrentFinancials(); break;
    case ShellDestination::history: navigation.showHistory(); break;
    case ShellDestination::solver: navigation.showSolver(); break;
    case ShellDestination::planWorkspace: navigation.showPlanWorkspace(); break;
    case ShellDestination::help: navigation.showHelp(); break;
    case ShellDestination::settings: navigation.showSettings(); break;
  }
  co_return true;
}

QCoro::Task<void> ShellController::openPlan(QString planId) {
  const bool allowed = co_await guards_->confirmContextSwitch(ShellDestination::planWorkspace, planId);
  if (!allowed || !mounted()) co_return;
  container_.notifier(app::selectedPlanIdProvider)->set(planId.toStdString());
  container_.notifier(app::navigationProvider)->showPlanWorkspace();
}

QCoro::Task<void> ShellController::createPlan() {
  const bool allowed = co_await guards_->confirmContextSwitch(ShellDestination::planWorkspace);
  if (!allowed || !mounted()) co_return;
  const std::optional<QString> name = co_await options_.askNewPlan(shell_, container_);
  if (!name || !mounted()) co_return;
  std::optional<std::string> createdId;
  try {
    const auto settings = co_await container_.readFuture(app::globalSettingsProvider);
    const engine::FinancialPlan plan =
        app::newPlan(app::IdGenerator::generate(), name->toStdString(), settings.userContext.get(),
                     engine::DateTime::now().toLocal().year());
    const engine::FinancialPlanPtr created =
        co_await container_.notifier(app::plansProvider)->create(std::make_shared<const engine::FinancialPlan>(plan));
    createdId = created->id;
  } catch (const std::exception& error) {
    if (mounted() && options_.guards.showUnexpectedError) options_.guards.showUnexpectedError(error, createThePlan());
    co_return;
  }
  if (!mounted()) co_return;
  container_.notifier(app::selectedPlanIdProvider)->set(*createdId);
  container_.notifier(app::planWorkspaceTabProvider)->set(app::PlanWorkspaceTab::projection);
  container_.notifier(app::navigationProvider)->showPlanWorkspace();
}

QCoro::Task<void> ShellController::answerQuestion(QString planId) {
  const bool allowed = co_await guards_->confirmContextSwitch(ShellDestination::solver);
  if (!allowed || !mounted()) co_return;
  if (options_.selectSolverSourcePlan) {
    options_.selectSolverSourcePlan(container_.read(app::draftPlanProvider(planId.toStdString())));
  }
  container_.notifier(app::navigationProvider)->showSolver();
}

QCoro::Task<void> ShellController::toggleDefaultPlan(QString planId) {
  std::optional<std::string> next;
  if (model_.defaultPlanId != planId) next = planId.toStdString();
  // Named: GCC 12 destroys a temporary argument of an awaited call twice.
  const std::shared_ptr<app::GlobalSettingsNotifier> settings = container_.notifier(app::globalSettingsProvider);
  QCoro::Task<> updating = settings->updateDefaultPlanId(std::move(next));
  co_await std::move(updating);
}

QCoro::Task<void> ShellController::duplicatePlan(QString planId) {
  const engine::FinancialPlanPtr plan = storedPlan(planId);
  if (!plan) co_return;
  const std::optional<QString> name = co_await options_.askName(shell_, duplicateQuestion(qs(plan->name)));
  if (!name || name->isEmpty() || !mounted()) co_return;
  const engine::FinancialPlan copy = plan->copyWith({.id = app::IdGenerator::generate(), .name = name->toStdString()});
  co_await container_.notifier(app::plansProvider)->create(std::make_shared<const engine::FinancialPlan>(copy));
}

QCoro::Task<void> ShellController::deletePlan(QString planId) {
  const engine::FinancialPlanPtr plan = storedPlan(planId);
  const QString name = plan ? qs(plan->name) : QString();
  const std::optional<int> answer = co_await options_.guards.ask(shell_, deleteQuestion(name));
  if (answer != 1 || !mounted()) co_return;
  std::vector<std::string> remaining;
  const auto plans = container_.read(app::plansProvider);
  if (const app::PlanList* list = plans.valueOrNull()) {
    for (const engine::FinancialPlanPtr& each : *list) {
      if (each->id != planId.toStdString()) remaining.push_back(each->id);
    }
  }
  // Only the deleted plan's unsaved changes go: another plan's draft stays.
  container_.notifier(app::planDirtyProvider)->markClean(planId.toStdString());
  if (!remaining.empty()) {
    container_.notifier(app::selectedPlanIdProvider)->set(remaining.front());
    container_.notifier(app::navigationProvider)->showPlanWorkspace();
  } else {
    container_.notifier(app::selectedPlanIdProvider)->set(std::nullopt);
    container_.notifier(app::navigationProvider)->showDashboard();
  }
  // After the next frame, so that nothing shows the plan while it goes.
  co_await QCoro::sleepFor(std::chrono::milliseconds(0));
  if (!mounted()) co_return;
  co_await container_.notifier(app::plansProvider)->deletePlan(planId.toStdString());
  if (mounted()) container_.invalidate(app::draftPlanProvider(planId.toStdString()));
}

ShellCallbacks ShellController::callbacks() {
  ShellCallbacks c;
  c.openDestination = [this](ShellDestination d) {
    run(
        [](QPointer<ShellController> self, ShellDestination to) -> QCoro::Task<void> {
          if (self) co_await self->openDestination(to);
        }(this, d),
        QStringLiteral("open the page"));
  };
  c.openPlan = [this](const QString& id) { run(openPlan(id), QStringLiteral("open the plan")); };
  c.createPlan = [this] { run(createPlan(), createThePlan()); };
  c.toggleNavigation = [this] { container_.notifier(app::navigationProvider)->toggleNavigationExpansion(); };
  c.togglePlansList = [this] {
    if (shell_) shell_->setPlansListExpanded(!shell_->plansListExpanded());
  };
  c.setWorkspaceTab = [this](PlanWorkspaceTab tab) { container_.notifier(app::planWorkspaceTabProvider)->set(tab); };
  c.planAction = [this](PlanTileAction action, const QString& id) {
    switch (action) {
      case PlanTileAction::solve: run(answerQuestion(id), QStringLiteral("answer a question")); break;
      case PlanTileAction::duplicate: run(duplicatePlan(id), QStringLiteral("duplicate the plan")); break;
      case PlanTileAction::remove: run(deletePlan(id), QStringLiteral("delete the plan")); break;
      case PlanTileAction::setDefault: run(toggleDefaultPlan(id), QStringLiteral("change the default plan")); break;
    }
  };
  c.retryPlans = [this] { retryPlans(); };
  return c;
}

}  // namespace kestrova::ui
