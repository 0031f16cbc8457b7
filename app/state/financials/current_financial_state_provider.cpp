/*
 * Loads the current finances, seeds them from a plan when storage is empty, and republishes them
 * after a save. What a save publishes is read back from storage, not taken from the argument, and
 * goes out through publishAfterUserDataWrite. The service and database are kept from the build, or
 * fetched on first use when a method needs them earlier.
 */
#include "app/state/financials/current_financial_state_provider.h"

#include "app/reactive/ref.h"
#include "app/shaping/account_display_names.h"
#include "app/state/core/data_service_providers.h"
#include "app/state/core/publish_after_write.h"
#include "app/state/core/tavorin_database_provider.h"
#include "app/state/core/today_local_date.h"
#include "app/state/plans/plans_provider.h"

namespace kestrova::app {

namespace {

// A template because it is asked about both a plan's start snapshot and the current state, which
// share these four lists.
template <typename Holdings>
bool holdsNothing(const Holdings& state) {
  return state.cashAccounts.empty() && state.investmentAccounts.empty() && state.assets.empty() && state.debts.empty();
}

// The first plan whose start holds anything, the one an empty current state is seeded from.
engine::FinancialPlanPtr firstPlanWithHoldings(const PlanList& plans) {
  for (const auto& plan : plans) {
    if (!holdsNothing(plan->startSnapshot())) return plan;
  }
  return nullptr;
}

CurrentFinancialStatePtr shared(engine::CurrentFinancialState state) {
  return std::make_shared<const engine::CurrentFinancialState>(std::move(state));
}

}  // namespace

QCoro::Task<CurrentFinancialStatePtr> CurrentFinancialStateNotifier::build(reactive::Ref& ref) {
  ref.keepAlive();
  // Watched, so a replaced service runs the build again; the database beside it is only read.
  service_ = ref.watch(currentFinancialStateServiceProvider);
  database_ = ref.read(tavorinDatabaseProvider);
  // A local owner keeps this service alive across the awaits below, even if the member is
  // reassigned meanwhile.
  const std::shared_ptr<CurrentFinancialStateService> service = service_;
  engine::CurrentFinancialState loaded = service->load();
  if (!holdsNothing(loaded)) co_return shared(std::move(loaded));

  // Only the plan that seeds matters: the other plans' changes leave the empty state as it is.
  QCoro::Task<engine::FinancialPlanPtr> seeding = ref.selectFuture(plansProvider, firstPlanWithHoldings);
  const engine::FinancialPlanPtr seed = co_await std::move(seeding);
  // The provider may have been disposed of or rebuilt during the wait; the empty state is then
  // returned and nothing is saved.
  if (!ref.isLive() || !seed) co_return shared(std::move(loaded));
  engine::CurrentFinancialState seeded = engine::CurrentFinancialState::fromFinancialSnapshot(seed->startSnapshot());
  // Saved with the date of the plan's snapshot; only saveCurrentFinancialState stamps today.
  co_await service->save(seeded);
  co_return shared(std::move(seeded));
}

CurrentFinancialStateService& CurrentFinancialStateNotifier::service() {
  if (!service_) service_ = ref().read(currentFinancialStateServiceProvider);
  return *service_;
}

TavorinDatabase& CurrentFinancialStateNotifier::database() {
  if (!database_) database_ = ref().read(tavorinDatabaseProvider);
  return requireInjectedDatabase(database_.get());
}

void CurrentFinancialStateNotifier::show(CurrentFinancialStatePtr state) {
  if (!isLive()) return;
  publishAfterUserDataWrite(database(), nullptr, shared_from_this(), ref().liveness(),
                            [state = std::move(state)](CurrentFinancialStateNotifier& self) {
                              self.setState(reactive::AsyncValue<CurrentFinancialStatePtr>::data(state));
                            });
}

QCoro::Task<> CurrentFinancialStateNotifier::saveCurrentFinancialState(engine::CurrentFinancialState state) {
  // Overrides the caller's date: a state dated 15 March 2024 is stored under today.
  const engine::CurrentFinancialState dated = state.copyWith({.currentDate = todayLocalDate()});
  // Holds the notifier for the length of the save, so the liveness checks after it do not touch a
  // destroyed object.
  const auto self = shared_from_this();
  try {
    co_await service().save(dated);
  } catch (...) {
    // A handler cannot co_await, but the load is synchronous; the stored state goes out before the
    // caller gets the error.
    if (self->isLive()) show(shared(service().load()));
    throw;
  }
  if (self->isLive()) show(shared(service().load()));
}

QCoro::Task<> CurrentFinancialStateNotifier::recordSnapshot(engine::CurrentFinancialState state) {
  // The date is left as given, since it decides the day the snapshot belongs to.
  co_await service().recordSnapshot(state);
}

const reactive::AsyncNotifierProvider<CurrentFinancialStateNotifier> currentFinancialStateProvider(
    "currentFinancialStateProvider");

const reactive::FutureProvider<engine::OrderedMap<std::string, std::string>> knownAccountDisplayNamesProvider(
    "knownAccountDisplayNamesProvider",
    [](reactive::Ref& ref) -> QCoro::Task<engine::OrderedMap<std::string, std::string>> {
      ref.keepAlive();
      const std::shared_ptr<CurrentFinancialStateService> service = ref.watch(currentFinancialStateServiceProvider);
      co_return accountDisplayNamesByAnyId(service->loadKnownAccounts());
    });

}  // namespace kestrova::app
