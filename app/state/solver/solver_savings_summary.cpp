/*
 * Turns a savings-rate answer into yearly and monthly money figures. buildSolverSavingsSummary
 * multiplies the rate by the earned income; splitSavings divides that amount between the people,
 * and preTaxOverflowOf looks up a limit for each person in the split. A missing answer gives no
 * summary, while an unknown limit only leaves the overflow empty.
 */
#include "app/state/solver/solver_savings_summary.h"

#include <algorithm>

namespace kestrova::app {

namespace {

// `amount` shared in proportion to two weights; the first pair of weights with a positive sum
// decides, else half each.
engine::OrderedMap<std::string, double> splitSavings(const QuickSolverInputs& inputs, double amount) {
  engine::OrderedMap<std::string, double> split;
  if (!inputs.includeSpouse) {
    split.insertOrAssign("primary", amount);
    return split;
  }
  double primaryShare = 0.5;
  if (const double savings = inputs.annualSavings + inputs.spouseAnnualSavings; savings > 0) {
    primaryShare = inputs.annualSavings / savings;
  } else if (const double income = inputs.annualIncome + inputs.spouseAnnualIncome; income > 0) {
    primaryShare = inputs.annualIncome / income;
  }
  split.insertOrAssign("primary", amount * primaryShare);
  split.insertOrAssign("spouse", amount * (1 - primaryShare));
  return split;
}

// Uses the split for its people, not its amounts: the limits are pooled, so one person's spare
// room offsets the other's excess.
std::optional<double> preTaxOverflowOf(const QuickSolverInputs& inputs, int64_t year, double savingsPerYear,
                                       const engine::OrderedMap<std::string, double>& split,
                                       const ContributionLimitLookup& contributionLimit) {
  double limits = 0;
  for (const auto& share : split) {
    const int64_t age = share.first == "spouse" ? inputs.spouseCurrentAge : inputs.currentAge;
    const std::optional<double> limit = contributionLimit(age, year);
    if (!limit) return std::nullopt;
    limits += *limit;
  }
  const double taxDeferredShare = inputs.taxSplit.value_or(engine::SavingsTaxSplit{}).taxDeferred;
  // Savings of 100,000 with a share of 0.5 give 47,500; against limits of 20,000 in total, 27,500
  // is left over.
  return std::max(0.0, 0.95 * savingsPerYear * taxDeferredShare - limits);
}

}  // namespace

std::optional<SolverSavingsSummary> buildSolverSavingsSummary(const SolverDraft& draft, int64_t year,
                                                              const engine::SolverResult& result, double earnedIncome,
                                                              const ContributionLimitLookup& contributionLimit) {
  if (!result.answer) return std::nullopt;
  const QuickSolverInputs& inputs = draft.quickInputs;
  SolverSavingsSummary summary;
  summary.savingsRate = *result.answer;
  summary.earnedIncome = earnedIncome;
  summary.currentSavings = inputs.annualSavings + (inputs.includeSpouse ? inputs.spouseAnnualSavings : 0);
  // Without a baseline figure, today's savings count as the free cash flow.
  const double freeCashFlow = result.baselineFreeCashFlow.value_or(summary.currentSavings);
  summary.unspentCashFlow = freeCashFlow > 0 ? freeCashFlow : 0;
  summary.spendingShortfall = freeCashFlow < 0 ? -freeCashFlow : 0;
  summary.savingsPerYear = summary.savingsRate * earnedIncome;
  summary.savingsPerMonth = summary.savingsPerYear / 12;
  // Unspent cash flow pays for the savings first. With spending of 50,000 and 10,000 unspent,
  // saving 18,000 leaves 42,000 to spend, while saving 4,000 raises it to 56,000.
  summary.workingSpending = std::max(0.0, inputs.annualSpending - (summary.savingsPerYear - summary.unspentCashFlow));
  summary.savingsSplit = splitSavings(inputs, summary.savingsPerYear);
  summary.preTaxOverflow =
      preTaxOverflowOf(inputs, year, summary.savingsPerYear, summary.savingsSplit, contributionLimit);
  summary.currentRate = summary.currentSavings / earnedIncome;
  // The small margin keeps a floating-point rounding difference from counting as a cut.
  summary.spendingReduced = summary.workingSpending < inputs.annualSpending - 0.000001;
  return summary;
}

}  // namespace kestrova::app
