/*
 * Turns a snapshot, a plan or a household into what the screens show: totals, a cash-flow verdict,
 * and whether the tax profile is complete. The functions keep no state and do not call one
 * another.
 */
#include "app/state/plans/plan_checks.h"

#include <fmt/format.h>

#include "app/data/us_state_selection.h"
#include "app/shaping/formatting.h"
#include "app/shaping/plan_metrics.h"
#include "engine/state/asset.h"
#include "engine/state/debt.h"
#include "engine/state/expense.h"
#include "engine/state/income.h"
#include "engine/state/saving_account.h"

namespace kestrova::app {

SnapshotTotals calculateSnapshotTotals(const engine::FinancialSnapshot& snapshot) {
  SnapshotTotals totals;
  for (const auto& account : snapshot.cashAccounts) totals.cash += account->balance;
  for (const auto& account : snapshot.investmentAccounts) totals.investments += account->totalBalance();
  for (const auto& asset : snapshot.assets) {
    // An asset counts with its full value and its loan as a debt: a house worth 300,000 with a
    // loan of 200,000 adds 100,000 to the net worth.
    totals.otherAssets += asset->currentValue;
    totals.debts += asset->loanBalance;
  }
  for (const auto& debt : snapshot.debts) totals.debts += debt->currentBalance;
  totals.assets = totals.cash + totals.investments + totals.otherAssets;
  totals.netWorth = totals.assets - totals.debts;
  return totals;
}

std::optional<Verdict> cashFlowCrossoverVerdict(const engine::FinancialPlan& plan) {
  // With nothing to spend there is nothing to cover, so there is no verdict rather than a
  // favourable one.
  if (plan.expenses.empty()) return std::nullopt;
  const int64_t startYear = plan.startDate.year();
  const int64_t endYear = plan.endDate.year();
  if (endYear < startYear) return std::nullopt;
  const std::vector<engine::IncomePtr> incomes = plan.effectiveIncomes();
  // Both end years count. The first shortfall ends the search, so a later recovery of the income
  // does not change the verdict.
  for (int64_t year = startYear; year <= endYear; ++year) {
    const double income = annualAmountActiveInYear(incomes, year);
    const double spending = annualAmountActiveInYear(plan.expenses, year);
    // Income equal to spending counts as covered.
    if (income >= spending) continue;
    return Verdict{year == startYear ? "Your portfolio covers part of your spending from the start."
                                     : fmt::format("Your portfolio starts covering the gap in {}.", year),
                   fmt::format("{} a year in {}, before inflation", formatCurrencyCompact(spending - income), year),
                   VerdictTone::neutral};
  }
  return Verdict{fmt::format("Your income covers your expenses through {}.", endYear), std::nullopt,
                 VerdictTone::neutral};
}

bool hasCompleteTaxProfile(const engine::UserAccountContext* household) {
  // The null test has to come first, as the other two read the household.
  return household && !household->users.empty() && normalizeUsStateSelection(household->stateCode).has_value();
}

}  // namespace kestrova::app
