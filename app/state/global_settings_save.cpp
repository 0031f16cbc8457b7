// The household save of GlobalSettingsNotifier: settings, migrated plans and the migrated
// current financial state in one write unit.

#include <unordered_set>

#include "app/plan/account_owner_migration.h"
#include "app/plan/plan_user_migration.h"
#include "app/reactive/ref.h"
#include "app/state/container_reload.h"
#include "app/state/current_financial_state_provider.h"
#include "app/state/data_service_providers.h"
#include "app/state/global_settings_provider.h"
#include "app/state/plans_provider.h"
#include "app/state/tavorin_database_provider.h"
#include "app/state/today_local_date.h"

namespace kestrova::app {

namespace {

// The stored current state: the container's, else read directly when the container failed.
QCoro::Task<CurrentFinancialStatePtr> currentStateForSave(
    reactive::Ref& ref, const std::shared_ptr<CurrentFinancialStateService>& service) {
  // An error held by the provider is dropped here, and the row is read through the service; only a
  // failure of that second read reaches the caller.
  try {
    co_return co_await ref.readFuture(currentFinancialStateProvider);
  } catch (...) {
  }
  co_return std::make_shared<const engine::CurrentFinancialState>(service->load());
}

}  // namespace

// Gathers plans and state, migrates both in memory, shows the new settings at once and then writes
// everything in one unit. If the unit fails, the earlier settings are published again, and the
// error is rethrown after the reloads.
QCoro::Task<> GlobalSettingsNotifier::saveSettings(GlobalSettings settings, UserIdSet removedUserIds) {
  // The coroutine suspends several times; this pointer keeps the notifier alive until it ends,
  // even if the container lets go of it.
  const auto self = shared_from_this();
  const PlanList plans = co_await ref().readFuture(plansProvider);
  const auto stateService = ref().read(currentFinancialStateServiceProvider);
  const CurrentFinancialStatePtr storedState = co_await currentStateForSave(ref(), stateService);
  // Being alive as an object is not enough: after the reads the notifier may no longer be live in
  // its container. Leaving here happens before anything is published or written.
  if (!self->isLive()) throw engine::StateError("The global settings container was disposed.");

  const UserContextPlanMigrationResult migratedPlans = migratePlansForUserContextChanges(plans, removedUserIds);
  const CurrentFinancialStatePtr migratedState =
      migrateCurrentFinancialStateForUserContextChanges(storedState, removedUserIds);
  const bool plansChanged = !migratedPlans.changedPlanIds.empty();
  // A pointer comparison: the state counts as changed only when the migration returned another
  // object than the one it was given.
  const bool stateChanged = migratedState != storedState;
  const auto settingsService = ref().read(globalSettingsServiceProvider);
  const auto plansService = ref().read(plansServiceProvider);
  // The database is required before the new settings are published, so an error here leaves the
  // shown settings as they were.
  TavorinDatabase& database = requireInjectedDatabase(ref().read(tavorinDatabaseProvider).get());

  // The copy must be taken before the next line replaces the state, since it is what a failed save
  // puts back.
  const GlobalSettings before = state().value();
  // Listeners see the new settings before they are stored, so the screen does not wait for the
  // write.
  setState(reactive::AsyncValue<GlobalSettings>::data(settings));
  std::exception_ptr failure;
  try {
    co_await database.writeUserData([&](UserDataWriteContext& unit) {
      if (plansChanged) {
        std::vector<engine::FinancialPlan> values;
        for (const auto& plan : migratedPlans.plans) values.push_back(*plan);
        // All plans are handed over, and this set tells the repository which of them the migration
        // changed.
        const std::unordered_set<std::string> changedIds(migratedPlans.changedPlanIds.begin(),
                                                         migratedPlans.changedPlanIds.end());
        plansService->repository().replaceAll(unit, values, changedIds);
      }
      if (stateChanged) {
        stateService->repository().save(unit, migratedState->copyWith({.currentDate = todayLocalDate()}));
      }
      // The settings are written after the plans and the state, in the same unit, so an exception
      // from any of these writes leaves through the one catch below.
      settingsService->saveSettings(unit, settings);
      return true;
    });
  } catch (...) {
    // A catch handler cannot contain co_await, so the error is stored and the reloads follow
    // outside it.
    failure = std::current_exception();
  }

  // The stored settings go back first: the plans list reconciles with the household it reads.
  if (failure) republishStored(before);
  if (self->isLive()) {
    if (plansChanged) co_await reload(ref(), plansProvider);
    // An errored state provider is given another load even if its row was not rewritten.
    const bool stateFailed = ref().read(currentFinancialStateProvider).hasError();
    // The plans reload may have suspended, so the notifier's liveness is checked again.
    if (self->isLive() && (stateChanged || stateFailed)) co_await reload(ref(), currentFinancialStateProvider);
  }
  // Rethrown last, so the caller learns of the failure once the providers have been brought up to
  // date.
  if (failure) std::rethrow_exception(failure);
}

}  // namespace kestrova::app
