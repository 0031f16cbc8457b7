/*
 * Binds the shell widget to the app's provider container. Listeners on the providers ask for a
 * render on the next turn; the render reads the state afresh into one view model, hands it to the
 * widget when it differs from the last one, then checks whether the selection still fits the plans
 * list. Clicks come back through the callbacks, which send page and tab moves through the
 * navigator and start plan operations as coroutines whose failures are reported in one place. The
 * widget can be deleted before the controller, so steps that need it after a wait check for it
 * first.
 */
#include "ui/shell/shell_controller.h"

#include <qcoro/qcorotimer.h>
#include <QTimer>
#include <algorithm>
#include <chrono>

#include "app/state/core/locked_data_notice.h"
#include "app/state/core/tavorin_database_provider.h"
#include "app/state/core/unreadable_database_notice.h"
#include "app/state/navigation/navigator.h"
#include "app/state/plans/plan_operations.h"
#include "app/state/plans/plan_review_provider.h"
#include "app/state/plans/plan_selection.h"
#include "app/state/plans/plans_provider.h"
#include "app/state/settings/global_settings_provider.h"
#include "app/store/store_errors.h"
#include "ui/results/ask_find_answers.h"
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

// The household is null until the settings have loaded. It is passed along because a member's life
// span can carry the plan's years past its stored end date.
ShellPlanEntry entryOf(const engine::FinancialPlan& plan, const engine::UserAccountContext* household) {
  return {qs(plan.id), qs(plan.name), qs(planDateRangeText(plan, household))};
}

// The type behind an exception_ptr can only be learned by throwing it again. The pointer must not
// be null, so callers look at hasError() first.
bool isLocked(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const app::DomainDatabaseLocked&) {
    return true;
  } catch (...) {
    return false;
  }
}

// Gives nothing for a failure other than the locked one, so that watchPlansFailure leaves such
// failures to the user's retry.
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
  // The suffix is joined to the stored name as it is: for "Plan a" the field opens on "Plan a
  // (Copy)".
  return {.key = QStringLiteral("duplicate-plan-dialog"),
          .title = text(Texts::duplicatePlanTitle),
          .fieldLabel = text(Texts::planName),
          .initialText = planName + text(Texts::copySuffix),
          .confirmButton = text(Texts::duplicate)};
}

DialogQuestion deleteQuestion(const QString& planName) {
  // A button's position is the answer the dialog returns: Cancel is 0 and Delete is 1. deletePlan
  // goes on with 1 only, so the order here and that check must change together.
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

// Used both as the label of the click's run() and in createPlan's own failure report, so that the
// two name the action in the same words.
QString createThePlan() {
  return QStringLiteral("create the plan");
}
QString unlockSavedData() {
  return QStringLiteral("unlock saved data");
}

}  // namespace

// The order of the body matters. The guards take the shell, so it is built first; the leave check
// and the close controller point at the guards, so they come next; the listeners are in place
// before the first render. The close controller is taken from options_, as the parameter has been
// moved from by then, and this relies on options_ being declared before closeController_.
ShellController::ShellController(app::reactive::ProviderContainer& container, ShellControllerOptions options,
                                 QObject* parent)
    : QObject(parent),
      container_(container),
      options_(std::move(options)),
      closeController_(options_.guards.closeController) {
  // Only the pace is set here; watchPlansFailure starts the timer. While the event loop turns, the
  // end of a key read is noticed about 200 ms late at most.
  keyReadCheck_.setInterval(std::chrono::milliseconds(200));
  connect(&keyReadCheck_, &QTimer::timeout, this, &ShellController::checkPendingKeyRead);
  // Only a QPointer to the shell is kept and the destructor does not delete it, so deleting it is
  // up to whoever takes shell(). The pointer turns null then, which is what mounted() tells.
  shell_ = new AppShell(callbacks(), saveMoneyDisplayMode(), options_.routes,
                        PageContext{.container = &container_, .theme = options_.theme});
  guards_ = std::make_unique<ShellGuards>(shell_, container_, options_.guards);
  // The check holds a bare pointer to the guards. The registration is declared after guards_ in
  // the class, so it is destroyed before them.
  planLeaveCheck_ =
      container_.notifier(app::navigatorProvider)->registerLeaveCheck([guards = guards_.get()](app::PendingMove move) {
        return guards->confirmLeavingPlan(std::move(move));
      });
  // The close controller is optional: without one the shell works the same but does not intercept
  // the window's close.
  if (closeController_) {
    closeController_->addListener(guards_.get());
    closeController_->setPreventClose(true);
  }
  listenToState();
  render();
}

// Runs while guards_ still exists: the close controller holds a bare pointer to it, which must be
// taken back before the members are destroyed.
ShellController::~ShellController() {
  if (closeController_) {
    closeController_->removeListener(guards_.get());
    closeController_->setPreventClose(false);
  }
}

// The returned function answers through done: true once the update has finished, false when it
// threw. The failure goes to the selector as that answer and not to the unexpected-error report.
MoneyDisplayModeSelector::Save ShellController::saveMoneyDisplayMode() {
  return [this](app::MoneyDisplayMode mode, std::function<void(bool)> done) {
    // The notifier and the mode are parameters and not captures: a coroutine copies its parameters
    // into its own frame, while the captures of this temporary lambda are gone when the statement
    // ends.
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

// The listeners ignore the published values and just ask for a render, as render() reads the
// providers again; the unreadable-database notice alone compares the old and new value. The
// subscriptions are held in members and so end with the controller.
void ShellController::listenToState() {
  const auto changed = [this](const auto&, const auto&) { scheduleRender(); };
  subscriptions_.push_back(container_.listen(app::navigationProvider, changed));
  subscriptions_.push_back(container_.listen(app::plansProvider, [this](const auto&, const auto&) {
    watchPlansFailure();
    scheduleRender();
  }));
  // The data may have failed to open before the shell listened.
  watchPlansFailure();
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
        // A state without a value counts as not raised. So a change from false or from no value to
        // true shows the notice, and from true to true does not.
        const bool wasRaised = previous.valueOrNull() && *previous.valueOrNull();
        if (!wasRaised && next.valueOrNull() && *next.valueOrNull()) showUnreadableDataNotice();
      }));
}

void ShellController::scheduleRender() {
  // Publications come in bursts: the shell renders once after them.
  nextRender_.request();
}

// Works on the state as it is when the queued turn comes, not as it was when the render was
// requested. By then the shell may have been deleted, so that is checked first.
void ShellController::render() {
  if (!mounted()) return;
  ShellViewModel next = readModel();
  // An unchanged model leaves the sidebar as it is (an open tile menu stays open).
  if (next != model_ || !rendered_) {
    model_ = std::move(next);
    shell_->render(model_);
    // Without this flag a first model equal to the default one would count as unchanged and never
    // reach the widget.
    rendered_ = true;
  }
  // The display mode is not part of the view model, so the selector is brought up to date on each
  // render, even when the model is unchanged. It gets no mode until settings are there.
  const auto settings = container_.read(app::globalSettingsProvider);
  const app::GlobalSettings* loaded = settings.valueOrNull();
  shell_->moneyDisplayModeSelector()->setLoadedMode(loaded ? std::optional(loaded->moneyDisplayMode) : std::nullopt);
  // Comes last because it judges the selection from model_, which must be current.
  scheduleSelectionSync();
}

// Not a plain read: besides building the model it starts, replaces or ends the subscription to the
// draft of the plan on the workspace.
ShellViewModel ShellController::readModel() {
  ShellViewModel m;
  const app::NavigationState navigation = container_.read(app::navigationProvider);
  m.destination = navigation.destination;
  m.navigationExpanded = navigation.isNavigationExpanded;
  m.workspaceTab = container_.read(app::planWorkspaceTabProvider);

  const auto plans = container_.read(app::plansProvider);
  // Two different states count as locked: the plans could not be loaded for want of the key, or
  // the notice is raised while the plans are there. In the second the list is still filled, and
  // retryPlans tells the two apart.
  m.dataLocked = (plans.hasError() && isLocked(plans.error())) || container_.read(app::lockedDataNoticeProvider);
  if (m.dataLocked) {
    m.failureAction = unlockSavedData();
    m.failureMessage = text(Texts::unlockMessage);
  } else if (plans.hasError()) {
    // Only the action is given and no message; the panel then reads "Unable to load plans. Please
    // try again."
    m.failureAction = QStringLiteral("load plans");
  }
  // Failure is looked at before loading, so a value that reports both counts as failed.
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
    // Renders are frequent, so the draft is subscribed to again only when the selected plan has
    // changed; assigning the new subscription replaces the one to the former plan's draft.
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
    // Away from the workspace the names come from the stored plans, so a change of the draft no
    // longer calls for a render.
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
      // The tile of the plan being edited is built from its draft: after an unsaved rename from
      // "Plan a" to "A edited" the sidebar shows "A edited" as the heading does.
      m.plans.push_back(entryOf(draft && plan->id == draft->id ? *draft : *plan, household));
    }
  }
  if (loadedSettings && loadedSettings->defaultPlanId) m.defaultPlanId = qs(*loadedSettings->defaultPlanId);
  return m;
}

// Repairs a selection that no longer fits the list just rendered. One repair at most is queued;
// renders that come before it has run add no other.
void ShellController::scheduleSelectionSync() {
  if (selectionSyncPending_) return;
  const std::vector<ShellPlanEntry> plans = model_.plans;
  const std::optional<QString> selectedId = model_.effectiveSelectedPlanId;
  const bool valid = selectedId && std::any_of(plans.begin(), plans.end(),
                                               [&](const ShellPlanEntry& plan) { return plan.id == *selectedId; });
  // There are three cases: plans are listed but the selected one is not among them, no plans are
  // listed but an id is still selected, or no plans are listed while the workspace is showing.
  const bool needed = (!plans.empty() && !valid) || (plans.empty() && selectedId) ||
                      (plans.empty() && model_.destination == ShellDestination::planWorkspace);
  if (!needed) return;
  selectionSyncPending_ = true;
  // Put off to a later turn because the repair publishes state and this is called from within
  // render(). The list and the verdict are copied, so the repair acts on what was checked; with
  // this as context, nothing runs once the controller is gone.
  QTimer::singleShot(0, this, [this, plans, valid] {
    if (mounted()) {
      const std::shared_ptr<app::Navigator> navigator = container_.notifier(app::navigatorProvider);
      if (plans.empty()) {
        navigator->repairSelectionUnguarded(std::nullopt, ShellDestination::dashboard);
      } else if (!valid) {
        // Falls back to the first plan in list order: with a and b listed and "gone" selected, a
        // becomes the selection.
        navigator->repairSelectionUnguarded(plans.front().id.toStdString());
      }
    }
    // Lowered after the repair. The render that the repair's publications ask for comes on a later
    // turn and can queue another one if it is needed.
    selectionSyncPending_ = false;
  });
}

void ShellController::watchPlansFailure() {
  const auto plans = container_.read(app::plansProvider);
  if (!plans.hasError()) return;
  const std::exception_ptr failure = plans.error();
  const std::optional<std::shared_future<void>> read = pendingKeyRead(failure);
  // Exception pointers compare by identity, so the same failure published again does not start a
  // second wait, while a new failure with a read of its own does.
  if (!read || failure == lastLockedFailure_) return;
  lastLockedFailure_ = failure;
  // Opens the data again by itself once the key store has answered. The read may never end (a
  // keyring prompt left open) and tells no one when it does, so the shell looks on a timer of its
  // own: nothing waits on the read, and nothing outlives the shell.
  pendingKeyRead_ = *read;
  // Starting a timer that already runs just restarts it, so a newer read takes the place of an
  // older one.
  keyReadCheck_.start();
}

void ShellController::checkPendingKeyRead() {
  // A wait of zero seconds only asks for the status, so the event loop is never held up by the
  // read.
  if (!pendingKeyRead_ || pendingKeyRead_->wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
  keyReadCheck_.stop();
  pendingKeyRead_.reset();
  // Only the end of the read counts, not its result, which is not fetched. If the key could not be
  // read after all, opening the data again fails anew and is shown like the first failure.
  if (mounted()) container_.invalidate(app::tavorinDatabaseProvider);
}

// What a retry does depends on what failed: a locked database is built again, another failure
// loads the plans again, and loaded plans under a locked notice are kept and written out.
void ShellController::retryPlans() {
  const auto plans = container_.read(app::plansProvider);
  if (plans.hasError() && isLocked(plans.error())) {
    container_.invalidate(app::tavorinDatabaseProvider);
  } else if (plans.hasError()) {
    app::retryLoadingPlans(container_);
  } else if (model_.dataLocked) {
    // The data is loaded but its copy to disk failed: copy it again, keeping the session's changes.
    run(persistSession(), unlockSavedData());
  }
}

QCoro::Task<void> ShellController::persistSession() {
  // The local pointer keeps the database alive until the write has ended, even if the provider is
  // invalidated meanwhile. The outcome is dropped; a thrown failure reaches run().
  const std::shared_ptr<app::TavorinDatabase> database = container_.read(app::tavorinDatabaseProvider);
  QCoro::Task<app::PersistenceOutcome> persisting = database->persistCurrentSession();
  co_await std::move(persisting);
}

void ShellController::showUnreadableDataNotice() {
  // Dismissed before the dialog is shown, so that the flag is down and a later raise is again a
  // change from false to true, which the listener needs.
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
          // The controller may have been destroyed while the task ran, and the reporter is
          // optional. In either case the failure ends here without a message.
          if (self && self->options_.guards.showUnexpectedError)
            self->options_.guards.showUnexpectedError(error, label);
        }
      }(std::move(operation), this, action),
      this, [] {});
}

// Gives the plan as stored, without the unsaved changes of its draft, and null when the list has
// no value or lacks the id.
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
  return container_.notifier(app::navigatorProvider)->go({.destination = destination});
}

QCoro::Task<void> ShellController::openPlan(QString planId) {
  QCoro::Task<bool> opening = container_.notifier(app::navigatorProvider)->openPlan(planId.toStdString());
  // The answer is dropped: a move the user cancelled is no failure, so nothing is reported.
  co_await std::move(opening);
}

QCoro::Task<void> ShellController::createPlan() {
  // The dialog comes after the leave checks; the new plan opens on its projection.
  const QPointer<ShellController> self(this);
  // Holds a QPointer and not this, as the failure may come after the dialog has been open for a
  // while and the controller has gone.
  const PlanCreationFailure failed = [self](const std::exception& error) {
    if (self && self->options_.guards.showUnexpectedError)
      self->options_.guards.showUnexpectedError(error, createThePlan());
  };
  QCoro::Task<bool> going = container_.notifier(app::navigatorProvider)
                                ->go({.destination = ShellDestination::planWorkspace,
                                      .workspaceTab = app::PlanWorkspaceTab::projection,
                                      .prepare = askAndCreatePlan(shell_, container_, options_.askNewPlan, failed)});
  co_await std::move(going);
}

QCoro::Task<void> ShellController::answerQuestion(QString planId) {
  QCoro::Task<bool> asking = askFindAnswersAboutPlan(container_, planId.toStdString(), std::nullopt);
  co_await std::move(asking);
}

// Choosing the plan that is already the default clears it, so two calls for the same plan leave no
// default.
QCoro::Task<void> ShellController::toggleDefaultPlan(QString planId) {
  QCoro::Task<std::optional<std::string>> toggling = app::toggleDefaultPlan(container_, planId.toStdString());
  co_await std::move(toggling);
}

QCoro::Task<void> ShellController::duplicatePlan(QString planId) {
  const engine::FinancialPlanPtr plan = storedPlan(planId);
  if (!plan) co_return;
  // Kept in a local because the asker takes the question by reference, and it must still exist
  // while the dialog is open. The same holds in deletePlan.
  const NameQuestion question = duplicateQuestion(qs(plan->name));
  QCoro::Task<std::optional<QString>> asking = options_.askName(shell_, question);
  const std::optional<QString> name = co_await std::move(asking);
  // No name means the dialog was cancelled. An empty name is a different answer and is passed on,
  // and no copy is made for it.
  if (!name || !mounted()) co_return;
  QCoro::Task<engine::FinancialPlanPtr> copying = app::duplicatePlan(container_, plan, name->toStdString());
  co_await std::move(copying);
}

QCoro::Task<void> ShellController::deletePlan(QString planId) {
  const engine::FinancialPlanPtr plan = storedPlan(planId);
  const DialogQuestion question = deleteQuestion(plan ? qs(plan->name) : QString());
  QCoro::Task<std::optional<int>> asking = options_.guards.ask(shell_, question);
  const std::optional<int> answer = co_await std::move(asking);
  // Compared with the position of Delete, so Cancel (0) and a dismissed dialog (no answer) both
  // stop here.
  if (answer != 1 || !mounted()) co_return;
  const std::shared_ptr<app::Navigator> navigator = container_.notifier(app::navigatorProvider);
  // Captures the navigator and not the controller, so the selection can still be moved if the
  // controller goes while the deletion runs. With a plan left, the workspace shows it; with none,
  // the dashboard.
  const app::MoveSelection moveSelection = [navigator](std::optional<std::string> next) {
    const ShellDestination destination = next ? ShellDestination::planWorkspace : ShellDestination::dashboard;
    navigator->repairSelectionUnguarded(std::move(next), destination);
  };
  QCoro::Task<> deleting = app::deletePlan(container_, planId.toStdString(), moveSelection);
  co_await std::move(deleting);
}

void ShellController::runMove(app::NavigationRequest request) {
  run(
      [](std::shared_ptr<app::Navigator> navigator, app::NavigationRequest move) -> QCoro::Task<void> {
        QCoro::Task<bool> going = navigator->go(std::move(move));
        co_await std::move(going);
      }(container_.notifier(app::navigatorProvider), std::move(request)),
      QStringLiteral("open the page"));
}

ShellCallbacks ShellController::callbacks() {
  // The closures capture this, so whoever holds them, the shell or the menu bar, must not call
  // them after the controller is gone.
  ShellCallbacks c;
  c.openDestination = [this](ShellDestination d) { runMove({.destination = d}); };
  c.openPlan = [this](const QString& id) { run(openPlan(id), QStringLiteral("open the plan")); };
  c.createPlan = [this] { run(createPlan(), createThePlan()); };
  c.toggleNavigation = [this] { container_.notifier(app::navigationProvider)->toggleNavigationExpansion(); };
  c.togglePlansList = [this] {
    if (shell_) shell_->setPlansListExpanded(!shell_->plansListExpanded());
  };
  c.setWorkspaceTab = [this](PlanWorkspaceTab tab) { runMove({.workspaceTab = tab}); };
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
