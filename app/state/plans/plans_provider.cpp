/*
 * Keeps the published list of financial plans in step with storage. A build opens the database,
 * loads the rows and repairs user references before the first list appears. Later changes take one
 * path: an operation opens a write unit or joins the caller's, mutate changes the repository and
 * reloads, and show ties publication to that unit's commit. When a unit opened here fails,
 * mutateInOwnUnit publishes the stored list itself, because whatever was queued on the unit is
 * lost with it.
 */
#include "app/state/plans/plans_provider.h"

#include <fmt/format.h>

#include <type_traits>

#include "app/plan/plan_edit_merge.h"
#include "app/plan/plan_user_migration.h"
#include "app/reactive/ref.h"
#include "app/state/core/data_service_providers.h"
#include "app/state/core/publish_after_write.h"
#include "app/state/core/tavorin_database_provider.h"
#include "app/state/settings/global_settings_provider.h"

namespace kestrova::app {

namespace {

// Takes the vector by value so that each plan can be moved, not copied, into its own immutable
// shared object. Order is kept.
PlanList sharedPlans(std::vector<engine::FinancialPlan> plans) {
  PlanList shared;
  shared.reserve(plans.size());
  for (auto& plan : plans) shared.push_back(std::make_shared<const engine::FinancialPlan>(std::move(plan)));
  return shared;
}

}  // namespace

// The service is watched, so replacing it rebuilds the list; the database is only read.
QCoro::Task<PlanList> PlansNotifier::build(reactive::Ref& ref) {
  ref.keepAlive();
  plansService_ = ref.watch(plansServiceProvider);
  database_ = ref.read(tavorinDatabaseProvider);
  // The stored rows and the key are read with the event loop turning: the window never waits.
  co_await database_->openWithoutBlocking();
  // loadAll hands back its rows without awaiting, so the opening has to be finished by now.
  PlanList plans = sharedPlans(plansService_->loadAll());
  co_return co_await reconcileWithHousehold(ref, std::move(plans));
}

QCoro::Task<PlanList> PlansNotifier::reconcileWithHousehold(reactive::Ref& ref, PlanList plans) {
  // Without plans there is nothing to repair, so settings that fail to load cannot matter here.
  if (plans.empty()) co_return plans;
  // A local owner keeps the service alive across the awaits below, even if plansService_ is
  // replaced meanwhile.
  const std::shared_ptr<PlansService> service = plansService_;
  try {
    const GlobalSettings settings = co_await ref.readFuture(globalSettingsProvider);
    // The provider may have been disposed during the wait; nothing is written on its behalf then.
    if (!ref.isLive()) co_return plans;
    UserContextPlanMigrationResult reconciled = reconcilePlansWithUserContext(plans, settings.userContext.get());
    for (const auto& plan : reconciled.plans) {
      if (!reconciled.changedPlanIds.contains(plan->id)) continue;
      // The save is awaited before the diagnostic, so a failed save is never reported as done.
      // Plans outside changedPlanIds are not rewritten.
      co_await service->repository().update(*plan);
      const auto* renames = reconciled.userIdRenamesByPlan.find(plan->id);
      service->recordDiagnostic(
          {plan->id, fmt::format("Re-pointed {} plan user reference(s) missing from the household to household users "
                                 "and saved the plan.",
                                 renames ? renames->size() : 0)});
    }
    co_return reconciled.plans;
  } catch (...) {
    // Failing settings, reconciling or saving does not fail the load: the list passed in is still
    // intact and is returned.
    co_return plans;
  }
}

// Looks the service up on demand, for calls that arrive before build has filled the field.
PlansService& PlansNotifier::plansService() {
  if (!plansService_) plansService_ = ref().read(plansServiceProvider);
  return *plansService_;
}

TavorinDatabase& PlansNotifier::database() {
  if (!database_) database_ = ref().read(tavorinDatabaseProvider);
  return requireInjectedDatabase(database_.get());
}

PlanList PlansNotifier::loadAll() {
  return sharedPlans(plansService().loadAll());
}

// With a unit, the list waits for the commit and a rollback drops it; null means there is no unit
// to wait for. The list is captured as it was reloaded at the time of the call.
void PlansNotifier::show(UserDataWriteContext* unit, PlanList plans) {
  if (!isLive()) return;
  publishAfterUserDataWrite(
      database(), unit, shared_from_this(), ref().liveness(),
      [plans = std::move(plans)](PlansNotifier& self) { self.setState(reactive::AsyncValue<PlanList>::data(plans)); });
}

// The reload runs inside the still open unit and therefore already contains the mutation's own
// writes. Void mutations need their own branch because there is no result to hold while the list
// is queued.
template <typename Mutation>
auto PlansNotifier::mutate(UserDataWriteContext& unit, Mutation&& mutation) {
  try {
    if constexpr (std::is_void_v<std::invoke_result_t<Mutation&, PlansRepository&>>) {
      mutation(plansService().repository());
      show(&unit, loadAll());
    } else {
      auto result = mutation(plansService().repository());
      show(&unit, loadAll());
      return result;
    }
  } catch (...) {
    // Still queued on the unit: it is published only if the caller catches the error and lets the
    // unit commit.
    show(&unit, loadAll());
    throw;
  }
}

template <typename Mutation>
auto PlansNotifier::mutateInOwnUnit(Mutation mutation)
    -> QCoro::Task<std::invoke_result_t<Mutation&, UserDataWriteContext&>> {
  // Keeps the notifier alive until the unit has finished, also when the container lets go of it
  // meanwhile.
  const auto self = shared_from_this();
  std::exception_ptr failure;
  try {
    co_return co_await database().writeUserData(mutation);
  } catch (...) {
    failure = std::current_exception();
  }
  // Example: with a and b stored, creating a second a fails, and {a, b} is published again from
  // here.
  if (self->isLive()) show(nullptr, loadAll());
  std::rethrow_exception(failure);
}

engine::FinancialPlanPtr PlansNotifier::create(UserDataWriteContext& unit, const engine::FinancialPlanPtr& plan) {
  return mutate(unit, [&](PlansRepository& plans) {
    return std::make_shared<const engine::FinancialPlan>(plans.create(unit, *plan));
  });
}

QCoro::Task<engine::FinancialPlanPtr> PlansNotifier::create(engine::FinancialPlanPtr plan) {
  // The lambda refers to the by-value parameter, which lives in this coroutine's frame until the
  // awaited unit ends.
  co_return co_await mutateInOwnUnit([&](UserDataWriteContext& unit) { return create(unit, plan); });
}

void PlansNotifier::updatePlan(UserDataWriteContext& unit, const engine::FinancialPlanPtr& plan) {
  mutate(unit, [&](PlansRepository& plans) { plans.update(unit, *plan); });
}

QCoro::Task<> PlansNotifier::updatePlan(engine::FinancialPlanPtr plan) {
  co_await mutateInOwnUnit([&](UserDataWriteContext& unit) {
    updatePlan(unit, plan);
    return true;
  });
}

// Searches a freshly loaded list and moves the match out of it; null when no plan has the id.
engine::FinancialPlanPtr PlansNotifier::loadStoredPlan(const std::string& planId) {
  for (auto& plan : plansService().loadAll()) {
    if (plan.id == planId) return std::make_shared<const engine::FinancialPlan>(std::move(plan));
  }
  return nullptr;
}

engine::FinancialPlanPtr PlansNotifier::saveEdits(UserDataWriteContext& unit, const engine::FinancialPlanPtr& base,
                                                  const engine::FinancialPlanPtr& draft) {
  // Read inside the unit that also writes, so the comparison with base is made against what this
  // write replaces.
  const engine::FinancialPlanPtr stored = loadStoredPlan(draft->id);
  // Three cases: storage still equals base, or the plan is gone, and the draft is written as it
  // is; otherwise the two sets of changes are merged. If storage gained an income while the draft
  // changed the name, the result has both. A conflict throws here, before updatePlan is reached.
  const engine::FinancialPlanPtr toWrite =
      stored && !samePlanContent(*stored, *base) ? mergePlanEdits(base, draft, stored) : draft;
  updatePlan(unit, toWrite);
  return toWrite;
}

QCoro::Task<engine::FinancialPlanPtr> PlansNotifier::saveEdits(engine::FinancialPlanPtr base,
                                                               engine::FinancialPlanPtr draft) {
  co_return co_await mutateInOwnUnit([&](UserDataWriteContext& unit) { return saveEdits(unit, base, draft); });
}

QCoro::Task<> PlansNotifier::deletePlan(std::string planId) {
  co_await mutateInOwnUnit([&](UserDataWriteContext& unit) {
    mutate(unit, [&](PlansRepository& plans) { plans.deletePlan(unit, planId); });
    return true;
  });
}

QCoro::Task<> PlansNotifier::replaceAllPlans(PlanList plans, std::unordered_set<std::string> changedPlanIds) {
  // The repository takes plain values, so the shared plans are copied before the unit opens.
  std::vector<engine::FinancialPlan> values;
  values.reserve(plans.size());
  for (const auto& plan : plans) values.push_back(*plan);
  co_await mutateInOwnUnit([&](UserDataWriteContext& unit) {
    mutate(unit, [&](PlansRepository& repository) { repository.replaceAll(unit, values, changedPlanIds); });
    return true;
  });
}

QCoro::Task<bool> PlansNotifier::reloadFromStorage(UnlessTest unless) {
  PlanList plans = loadAll();
  if (!isLive()) co_return false;
  // Asked after the rows are read and directly before publishing, so the answer reflects the
  // latest moment.
  if (unless && unless()) co_return false;
  show(nullptr, std::move(plans));
  co_return true;
}

QCoro::Task<> PlansNotifier::persistCurrentState() {
  co_await database().persistCurrentSession();
}

const reactive::AsyncNotifierProvider<PlansNotifier> plansProvider("plansProvider");

void retryLoadingPlans(reactive::ProviderContainer& container) {
  // The database comes first, so that the rebuilt plans find the retried one.
  retryUnbuiltTavorinDatabase(container);
  container.invalidate(plansProvider);
}

}  // namespace kestrova::app
