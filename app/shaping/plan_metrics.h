#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/frequency.h"
#include "engine/plan/financial_plan.h"
#include "engine/state/current_financial_state.h"

// Figures and one-line texts that the pages show about a plan, its amounts and its tables.
// Pure; nothing here fails on well-formed input.
namespace kestrova::app {

// The income and expenses of one year of a plan, as entered (no growth, no inflation).
struct AnnualCashFlowTotals {
  double annualIncome = 0;
  double annualExpenses = 0;
  int64_t year = 0;

  bool operator==(const AnnualCashFlowTotals&) const = default;
};

// Payments per year: 2, 4, 12, 24, 26, 52, 365 for the periodic frequencies; 1 for annual,
// one-time and never.
int64_t periodsPerYear(engine::Frequency frequency);

// False when the item starts after the year or ends before it; an item without dates is
// active in every year.
bool isActiveInYear(const engine::Entity& item, int64_t year);

// The sum of the annual amounts of the incomes or expenses active in the year.
template <typename Items>
double annualAmountActiveInYear(const Items& items, int64_t year) {
  double sum = 0;
  for (const auto& item : items) {
    if (isActiveInYear(*item, year)) sum += item->annualAmount;
  }
  return sum;
}

// The effective incomes and the expenses active in the plan's first year.
AnnualCashFlowTotals calculateAnnualCashFlowTotals(const engine::FinancialPlan& plan);

// Whether the state holds any account, asset or debt; false for none.
bool hasAnyCurrentFinancials(const engine::CurrentFinancialState* state);

// "$100.00 per month · $1,200.00/yr" for a periodic frequency, "$1,200.00/yr" for annual and
// "$1,200.00 once" (the label after the amount) for one-time and never.
std::string frequencyAmountText(engine::Frequency frequency, std::string_view label, double annualAmount);

// The amount per period for an input field: two decimals without trailing zeros ("100",
// "37.5", "19.23"), no currency sign or grouping.
std::string perPeriodAmountText(engine::Frequency frequency, double annualAmount);

// The annual amount of an entered per-period text. An untouched field (the text shown at load)
// keeps the loaded annual amount exactly; text that is no number counts as 0.
double annualAmountFor(std::string_view enteredText, engine::Frequency frequency, std::string_view textAtLoad,
                       std::optional<double> annualAmountAtLoad);

// "= $1,200.00/yr" beside a periodic input; none for annual frequencies and a zero amount.
std::optional<std::string> annualAmountEcho(engine::Frequency frequency, double annualAmount);

// "10.0% total stock return · 3.0% inflation" for 6.5 % price growth and a 3.5 % dividend yield,
// then " · N more" when the total counts more items.
std::string planAssumptionsSummaryLine(int64_t totalCount, double growthRate, double dividendYield,
                                       double inflationRate);
std::string monteCarloAssumptionsSummaryLine(int64_t totalCount, double capitalGrowthMean, double inflationMean);
std::string resampledHistoryAssumptionsSummaryLine(std::string_view allocationSummary, int64_t totalCount);

// "30 years · 12 columns" ("1 year", "1 column" in the singular).
std::string projectionTableSummaryLine(int64_t columnCount, int64_t yearCount);

// None below one column; else "1 column" or "N columns" and whether they are shown or hidden.
std::optional<std::string> emptyColumnsNotice(int64_t emptyColumnCount, bool emptyColumnsShown);

}  // namespace kestrova::app
