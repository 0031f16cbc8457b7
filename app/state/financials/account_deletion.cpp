/*
 * Previews and performs the removal of an account along with the plan references to it. Both paths
 * run the same repair on each plan: the preview adds up the impacts, while the deletion hands the
 * repair to the notifier's saveChange as a callback that receives the write context and the
 * updated state.
 */
#include "app/state/financials/account_deletion.h"

#include <unordered_set>
#include <vector>

#include "app/state/core/container_reload.h"
#include "app/state/core/data_service_providers.h"
#include "app/state/financials/current_financial_state_provider.h"

namespace kestrova::app {

PlanReferenceRepairImpact accountDeletionImpact(const PlanList& plans, const engine::CurrentFinancialState& updated) {
  PlanReferenceRepairImpact total;
  for (const auto& plan : plans) total += repairPlanAccountReferences(plan, updated).impact;
  return total;
}

QCoro::Task<> deleteAccountRepairingPlans(reactive::ProviderContainer& container, std::string accountId) {
  const auto notifier = container.notifier(currentFinancialStateProvider);
  const std::shared_ptr<PlansService> plansService = container.read(plansServiceProvider);
  // Lives in the coroutine frame, which outlasts the awaited save, so the callback can set it by
  // reference.
  bool plansChanged = false;
  const CurrentFinancialStateNotifier::AlongsideChange repairPlans = [&](UserDataWriteContext& unit,
                                                                         const engine::CurrentFinancialState& updated) {
    std::vector<engine::FinancialPlan> repaired;
    std::unordered_set<std::string> changedIds;
    for (engine::FinancialPlan& stored : plansService->loadAll()) {
      const PlanReferenceRepairResult result =
          repairPlanAccountReferences(std::make_shared<const engine::FinancialPlan>(std::move(stored)), updated);
      // Takes the id from the result, since the stored plan has been moved from.
      if (result.changed) changedIds.insert(result.plan->id);
      repaired.push_back(*result.plan);
    }
    // Every stored plan is listed: the list replaces them all.
    if (!changedIds.empty()) plansService->repository().replaceAll(unit, repaired, changedIds);
    plansChanged = !changedIds.empty();
  };
  QCoro::Task<> deleting = notifier->saveChange(removeAccount(std::move(accountId)), repairPlans);
  co_await std::move(deleting);
  // Reached only when the save did not throw; without a changed plan the published list still
  // holds.
  if (plansChanged) co_await reload(container, plansProvider);
}

}  // namespace kestrova::app
