/*
 * Projects a changed copy of the plan and reduces the result to one yearly figure. The copy drops
 * the target rules and alters the withdrawal mode, the engine's API runs it, and one period's
 * summary supplies income, taxes and expenses. The caller's plan stays as it was.
 */
#include "engine/api/solver_baseline_free_cash_flow.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "engine/api/finance_engine_api.h"

namespace kestrova::engine {

namespace {

// A period longer than 359 whole days counts as a full year.
constexpr int64_t longestShortPeriodDays = 359;

// Points into run.summaries, so the run must outlive the result. Periods of 184 and 365 days give
// the second; if none is long enough the first is used, and null means there are no periods.
const ProjectionPeriodSummary* firstFullYearSummary(const PlanProjectionRun& run) {
  if (run.summaries.empty()) return nullptr;
  const auto full = std::find_if(run.summaries.begin(), run.summaries.end(), [](const auto& summary) {
    // The cast drops part days: 359 days and 23 hours count as 359 and are still short.
    const auto length =
        std::chrono::duration_cast<std::chrono::days>(summary.period.end.difference(summary.period.start));
    return length.count() > longestShortPeriodDays;
  });
  return full == run.summaries.end() ? &run.summaries.front() : &*full;
}

FinancialPlan withoutTargetRules(const FinancialPlan& plan, const std::vector<std::string>& targetRuleIds) {
  FinancialPlanPatch patch;
  // With no ids the rules are left out of the patch, so the copy keeps the plan's own.
  if (!targetRuleIds.empty()) {
    std::vector<AutoInvestmentPtr> kept;
    for (const auto& rule : plan.autoInvestments) {
      if (std::find(targetRuleIds.begin(), targetRuleIds.end(), rule->id) == targetRuleIds.end()) kept.push_back(rule);
    }
    patch.autoInvestments = std::move(kept);
  }
  patch.taxPolicy = std::make_shared<const ExpenseWithdrawalPolicy>(
      plan.taxPolicy->copyWithEarlyRetirementWithdrawalMode(EarlyRetirementWithdrawalMode::penaltyFree));
  return plan.copyWith(patch);
}

}  // namespace

double solverBaselineFreeCashFlow(const CurrentFinancialState& currentFinancialState,
                                  const std::vector<std::string>& targetRuleIds, const FinancialPlan& plan,
                                  const std::optional<std::string>& taxRulePackBaseDirectory,
                                  const std::optional<UserAccountContext>& userContext) {
  try {
    const PlanProjectionRun run = FinanceEngineApi::runPlan(
        withoutTargetRules(plan, targetRuleIds), currentFinancialState, taxRulePackBaseDirectory, userContext);
    const ProjectionPeriodSummary* summary = firstFullYearSummary(run);
    if (!summary) return 0;
    return summary->totalIncome() - summary->totalTaxesPaid() - summary->totalExpenses();
  } catch (const std::exception&) {
    // The baseline only tempers the savings asked for; without it every candidate asks for all.
    return 0;
  }
}

}  // namespace kestrova::engine
