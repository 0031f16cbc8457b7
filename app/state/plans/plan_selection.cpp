/*
 * Derives the selected and the default plan from the plans list and an id that may be missing or
 * stale. Both go through the same lookup, which falls back to the first plan, and both give null
 * for an empty list. The effective id is read off the selected plan, so the two cannot name
 * different plans.
 */
#include "app/state/plans/plan_selection.h"

#include <algorithm>

#include "app/reactive/ref.h"
#include "app/state/plans/plans_provider.h"
#include "app/state/settings/global_settings_provider.h"

namespace kestrova::app {

namespace {

// The list while the plans container holds data; empty while it loads or failed.
PlanList currentPlans(reactive::Ref& ref) {
  const reactive::AsyncValue<PlanList> plans = ref.watch(plansProvider);
  // `value()` is reached only when the list is neither loading nor failed.
  return plans.isLoading() || plans.hasError() ? PlanList{} : plans.value();
}

// The plan with the id, else the first plan.
engine::FinancialPlanPtr planWithIdOrFirst(const PlanList& plans, const std::optional<std::string>& planId) {
  if (planId) {
    const auto found = std::find_if(plans.begin(), plans.end(), [&](const auto& plan) { return plan->id == *planId; });
    if (found != plans.end()) return *found;
  }
  // Needs a non-empty list, as `front()` of an empty one is undefined; both callers return before
  // this when there are no plans.
  return plans.front();
}

}  // namespace

const reactive::NotifierProvider<SelectedPlanIdNotifier> selectedPlanIdProvider("selectedPlanIdProvider");
const reactive::NotifierProvider<PlanWorkspaceTabNotifier> planWorkspaceTabProvider("planWorkspaceTabProvider");

const reactive::Provider<engine::FinancialPlanPtr> selectedPlanProvider(
    "selectedPlanProvider", [](reactive::Ref& ref) -> engine::FinancialPlanPtr {
      const PlanList plans = currentPlans(ref);
      if (plans.empty()) return nullptr;
      return planWithIdOrFirst(plans, ref.watch(selectedPlanIdProvider));
    });

const reactive::Provider<std::optional<std::string>> effectiveSelectedPlanIdProvider(
    "effectiveSelectedPlanIdProvider", [](reactive::Ref& ref) -> std::optional<std::string> {
      const engine::FinancialPlanPtr plan = ref.watch(selectedPlanProvider);
      if (!plan) return std::nullopt;
      return plan->id;
    });

const reactive::Provider<engine::FinancialPlanPtr> defaultPlanProvider(
    "defaultPlanProvider", [](reactive::Ref& ref) -> engine::FinancialPlanPtr {
      const PlanList plans = currentPlans(ref);
      if (plans.empty()) return nullptr;
      const reactive::AsyncValue<GlobalSettings> settings = ref.watch(globalSettingsProvider);
      const bool loaded = !settings.isLoading() && !settings.hasError();
      // Until the settings are loaded, or when they failed, no id is passed and the first plan
      // stands in.
      return planWithIdOrFirst(plans, loaded ? settings.value().defaultPlanId : std::nullopt);
    });

}  // namespace kestrova::app
