/*
 * Carries out the shell's plan commands through the providers of one container. The coroutines
 * take what they need from it, start a notifier's task and await it, holding the notifier in a
 * local pointer so that it lives until the task ends. Deleting has an order to keep: choose the
 * next plan, clear the dirty mark, move the selection, delete, then drop the draft.
 */
#include "app/state/plans/plan_operations.h"

#include <qcoro/qcorotimer.h>
#include <algorithm>
#include <chrono>

#include "app/data/id_generator.h"
#include "app/state/core/app_clock.h"
#include "app/state/plans/new_plan.h"
#include "app/state/plans/plan_dirty_provider.h"
#include "app/state/plans/plan_review_provider.h"
#include "app/state/settings/global_settings_provider.h"
#include "engine/base/text.h"

namespace kestrova::app {

QCoro::Task<engine::FinancialPlanPtr> createNamedPlan(reactive::ProviderContainer& container, std::string name) {
  // Waits for the settings to load, so that an early command does not create a plan without the
  // household's milestones.
  const GlobalSettings settings = co_await container.readFuture(globalSettingsProvider);
  // Local time matters around New Year, when the UTC year can differ from the user's.
  const int64_t year = container.read(clockProvider)().toLocal().year();
  auto plan = std::make_shared<const engine::FinancialPlan>(
      newPlan(IdGenerator::generate(), name, settings.userContext.get(), year));
  const std::shared_ptr<PlansNotifier> plans = container.notifier(plansProvider);
  QCoro::Task<engine::FinancialPlanPtr> creating = plans->create(std::move(plan));
  co_return co_await std::move(creating);
}

QCoro::Task<engine::FinancialPlanPtr> duplicatePlan(reactive::ProviderContainer& container,
                                                    engine::FinancialPlanPtr plan, std::string name) {
  const std::string trimmed = engine::trim(name);
  if (trimmed.empty()) co_return engine::FinancialPlanPtr();
  auto copy =
      std::make_shared<const engine::FinancialPlan>(plan->copyWith({.id = IdGenerator::generate(), .name = trimmed}));
  const std::shared_ptr<PlansNotifier> plans = container.notifier(plansProvider);
  QCoro::Task<engine::FinancialPlanPtr> creating = plans->create(std::move(copy));
  co_return co_await std::move(creating);
}

QCoro::Task<std::optional<std::string>> toggleDefaultPlan(reactive::ProviderContainer& container, std::string planId) {
  const GlobalSettings settings = co_await container.readFuture(globalSettingsProvider);
  std::optional<std::string> next;
  // When the plan is the default already, `next` stays empty, and storing that clears the default.
  if (settings.defaultPlanId != planId) next = planId;
  const std::shared_ptr<GlobalSettingsNotifier> notifier = container.notifier(globalSettingsProvider);
  QCoro::Task<> updating = notifier->updateDefaultPlanId(next);
  co_await std::move(updating);
  co_return next;
}

std::optional<std::string> planSelectedAfterDeleting(const PlanList& plans, const std::string& deletedId) {
  // List order decides: of a, b and c, deleting a selects b, and deleting c selects a.
  const auto other = std::find_if(plans.begin(), plans.end(), [&](const auto& plan) { return plan->id != deletedId; });
  if (other == plans.end()) return std::nullopt;
  return (*other)->id;
}

QCoro::Task<> deletePlan(reactive::ProviderContainer& container, std::string planId, MoveSelection moveSelection) {
  const reactive::AsyncValue<PlanList> plans = container.read(plansProvider);
  const PlanList* listed = plans.valueOrNull();
  // A list that has not loaded counts as empty, so the selection then goes to none.
  const std::optional<std::string> next = planSelectedAfterDeleting(listed ? *listed : PlanList{}, planId);
  container.notifier(planDirtyProvider)->markPlanDeleted(planId);
  moveSelection(next);
  // Gives the event loop a turn while the plan is still stored, so that the moved selection can
  // take effect first.
  co_await QCoro::sleepFor(std::chrono::milliseconds(0));
  const std::shared_ptr<PlansNotifier> notifier = container.notifier(plansProvider);
  QCoro::Task<> deleting = notifier->deletePlan(planId);
  co_await std::move(deleting);
  // Comes after the deletion: before it, a rebuilt draft would find the plan still in the list.
  container.invalidate(draftPlanProvider(planId));
}

}  // namespace kestrova::app
