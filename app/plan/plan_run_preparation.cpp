/*
 * Chains the two repair passes, feeding the account pass's plan to the user pass and dropping both
 * passes' reports.
 */
#include "app/plan/plan_run_preparation.h"

#include "app/plan/plan_account_repair.h"
#include "app/plan/plan_user_migration.h"

namespace kestrova::app {

engine::FinancialPlanPtr preparePlanForRun(const engine::FinancialPlanPtr& plan,
                                           const engine::CurrentFinancialState& state,
                                           const engine::UserAccountContext* household) {
  const auto repaired = repairPlanAccountReferences(plan, state).plan;
  // Options stay at their default, clearUnresolved = true, so unpaired orphans do not reach the
  // run.
  return recoverPlanUserReferences(repaired, household).plan;
}

}  // namespace kestrova::app
