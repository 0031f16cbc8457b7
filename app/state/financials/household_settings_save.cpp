/*
 * Saves household settings together with the plans and current state that refer to removed
 * members. It first reads plans and state, then computes the migrated versions in memory, and only
 * then hands the writes to the settings notifier, which runs them with its own save. Afterwards it
 * reloads the providers whose rows may differ from what they show. An error from the save is held
 * back until those reloads are done.
 */
#include "app/state/financials/household_settings_save.h"

#include <functional>
#include <unordered_set>

#include "app/plan/account_owner_migration.h"
#include "app/plan/plan_user_migration.h"
#include "app/state/core/container_reload.h"
#include "app/state/core/data_service_providers.h"
#include "app/state/core/tavorin_database_provider.h"
#include "app/state/core/today_local_date.h"
#include "app/state/financials/current_financial_state_provider.h"
#include "app/state/plans/plans_provider.h"
#include "app/state/settings/global_settings_provider.h"

namespace kestrova::app {

namespace {

// The stored current state: the container's, else read directly when the container failed.
QCoro::Task<CurrentFinancialStatePtr> currentStateForSave(
    reactive::ProviderContainer& container, const std::shared_ptr<CurrentFinancialStateService>& service) {
  // A provider in error must not block the save, so its exception is dropped and the row is read
  // directly. If that read fails as well, its error goes to the caller.
  try {
    co_return co_await container.readFuture(currentFinancialStateProvider);
  } catch (...) {
  }
  co_return std::make_shared<const engine::CurrentFinancialState>(service->load());
}

}  // namespace

QCoro::Task<> saveHouseholdSettings(reactive::ProviderContainer& container, GlobalSettings settings,
                                    UserIdSet removedUserIds) {
  const auto notifier = container.notifier(globalSettingsProvider);
  const PlanList plans = co_await container.readFuture(plansProvider);
  const auto stateService = container.read(currentFinancialStateServiceProvider);
  const CurrentFinancialStatePtr storedState = co_await currentStateForSave(container, stateService);
  // The reads above suspend, and the container may be disposed meanwhile. Stopping here means
  // nothing has been written yet.
  if (!notifier->isLive()) throw engine::StateError("The global settings container was disposed.");

  const UserContextPlanMigrationResult migratedPlans = migratePlansForUserContextChanges(plans, removedUserIds);
  const CurrentFinancialStatePtr migratedState =
      migrateCurrentFinancialStateForUserContextChanges(storedState, removedUserIds);
  const bool plansChanged = !migratedPlans.changedPlanIds.empty();
  // This compares pointers, not contents: the state counts as unchanged only if the migration
  // hands back the very object it was given.
  const bool stateChanged = migratedState != storedState;
  const auto plansService = container.read(plansServiceProvider);
  // Without a database nothing is published or reloaded.
  requireInjectedDatabase(container.read(tavorinDatabaseProvider).get());

  // The lambda captures locals by reference. They live in this coroutine's frame, which stays
  // alive while the save is awaited below.
  const std::function<void(UserDataWriteContext&)> migrations = [&](UserDataWriteContext& unit) {
    if (plansChanged) {
      std::vector<engine::FinancialPlan> values;
      // The repository takes plans by value, so all of them are copied out of their pointers, with
      // the changed ids passed separately.
      for (const auto& plan : migratedPlans.plans) values.push_back(*plan);
      const std::unordered_set<std::string> changedIds(migratedPlans.changedPlanIds.begin(),
                                                       migratedPlans.changedPlanIds.end());
      plansService->repository().replaceAll(unit, values, changedIds);
    }
    if (stateChanged) {
      // A rewritten state is also stamped with today's date; an unchanged one keeps its stored
      // date because it is not saved.
      stateService->repository().save(unit, migratedState->copyWith({.currentDate = todayLocalDate()}));
    }
  };
  std::exception_ptr failure;
  try {
    QCoro::Task<> save = notifier->saveSettingsWith(settings, migrations);
    co_await std::move(save);
  } catch (...) {
    // C++ does not allow co_await inside a catch handler, so the error is kept and the reloads run
    // after the block.
    failure = std::current_exception();
  }

  // The stored settings are back first (the notifier republished them): the plans list
  // reconciles with the household it reads.
  if (notifier->isLive()) {
    if (plansChanged) co_await reload(container, plansProvider);
    // A state provider in error is loaded again even when no member was removed, so a save can
    // bring it back.
    const bool stateFailed = container.read(currentFinancialStateProvider).hasError();
    // Reloading the plans suspends, so liveness is checked a second time before the container is
    // used again.
    if (notifier->isLive() && (stateChanged || stateFailed)) co_await reload(container, currentFinancialStateProvider);
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace kestrova::app
