#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "app/data/plans_service.h"
#include "app/reactive/notifier.h"
#include "app/reactive/provider_container.h"
#include "app/reactive/providers.h"
#include "app/store/tavorin_database.h"
#include "engine/plan/financial_plan.h"

namespace kestrova::app {

using PlanList = std::vector<engine::FinancialPlanPtr>;

// Every active plan, oldest created first, for the life of the process. The list is never
// patched in memory: each mutation reloads it from storage and publishes it once the enclosing
// write unit has committed, also when the mutation failed, and then rethrows.
//
// Operations that take a write unit join the caller's unit; the others open one of their own.
class PlansNotifier : public reactive::AsyncNotifier<PlanList>, public std::enable_shared_from_this<PlansNotifier> {
 public:
  using UnlessTest = std::function<bool()>;

  // Loads the list and re-points plan references to members the household lost, writing each
  // re-pointed plan back once; the list as loaded when that fails.
  QCoro::Task<PlanList> build(reactive::Ref& ref) override;

  // Yields the plan as stored.
  QCoro::Task<engine::FinancialPlanPtr> create(engine::FinancialPlanPtr plan);
  engine::FinancialPlanPtr create(UserDataWriteContext& unit, const engine::FinancialPlanPtr& plan);

  QCoro::Task<> updatePlan(engine::FinancialPlanPtr plan);
  void updatePlan(UserDataWriteContext& unit, const engine::FinancialPlanPtr& plan);

  // Writes the draft, merged with what changed in storage since `base` was read; throws
  // PlanEditConflict, writing nothing, when the two collide. Yields the plan written.
  QCoro::Task<engine::FinancialPlanPtr> saveEdits(engine::FinancialPlanPtr base, engine::FinancialPlanPtr draft);
  engine::FinancialPlanPtr saveEdits(UserDataWriteContext& unit, const engine::FinancialPlanPtr& base,
                                     const engine::FinancialPlanPtr& draft);

  // The stored plan with the id, read fresh; publishes nothing.
  engine::FinancialPlanPtr loadStoredPlan(const std::string& planId);

  QCoro::Task<> deletePlan(std::string planId);

  // Plans not listed are deleted; only the changed ids get a new revision.
  QCoro::Task<> replaceAllPlans(PlanList plans, std::unordered_set<std::string> changedPlanIds);

  // Publishes the list as stored unless `unless` yields true; true when it published.
  QCoro::Task<bool> reloadFromStorage(UnlessTest unless = nullptr);

  // Copies every pending change to the encrypted file now.
  QCoro::Task<> persistCurrentState();

 private:
  PlansService& plansService();
  TavorinDatabase& database();
  PlanList loadAll();
  void show(UserDataWriteContext* unit, PlanList plans);
  QCoro::Task<PlanList> reconcileWithHousehold(reactive::Ref& ref, PlanList plans);

  // Runs the mutation in the caller's unit, then queues the reloaded list, also on failure.
  template <typename Mutation>
  auto mutate(UserDataWriteContext& unit, Mutation&& mutation);
  // Runs the mutation in a unit of its own and publishes the reloaded list, also on failure.
  template <typename Mutation>
  auto mutateInOwnUnit(Mutation mutation) -> QCoro::Task<std::invoke_result_t<Mutation&, UserDataWriteContext&>>;

  std::shared_ptr<PlansService> plansService_;
  std::shared_ptr<TavorinDatabase> database_;
};

extern const reactive::AsyncNotifierProvider<PlansNotifier> plansProvider;

// Loads the plans again after a failed load, looking at the data folder again when the session
// database could not be built.
void retryLoadingPlans(reactive::ProviderContainer& container);

}  // namespace kestrova::app
