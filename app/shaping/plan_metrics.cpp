/*
 * Computes a plan's first-year cash flow totals and builds the short texts shown beside amounts,
 * assumptions and tables. The amount functions share periodsPerYear, which converts between annual
 * and per-period figures. An input field makes a round trip: perPeriodAmountText fills it, and
 * annualAmountFor turns the entered text back into an annual amount, given the text and amount
 * from loading. The assumption lines pass their own items to one helper that joins them and counts
 * the rest.
 */
#include "app/shaping/plan_metrics.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>
#include <regex>

#include "app/shaping/formatting.h"
#include "engine/base/numbers.h"
#include "engine/base/text.h"
#include "engine/state/expense.h"
#include "engine/state/income.h"

namespace kestrova::app {

namespace {

// totalCount includes the items listed here: a total of 7 with 2 items ends in "5 more". A total
// equal to or below the number of items adds nothing.
std::string assumptionSummaryLine(const std::vector<std::string>& items, int64_t totalCount) {
  std::string line;
  for (const auto& item : items) line += (line.empty() ? "" : " · ") + item;
  const auto shown = static_cast<int64_t>(items.size());
  if (totalCount > shown) line += fmt::format(" · {} more", totalCount - shown);
  return line;
}

// The text as a finite number, ignoring surrounding white space; none for anything else.
std::optional<double> parseNumber(std::string_view text) {
  const std::string trimmed = engine::trim(text);
  if (trimmed.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(trimmed.c_str(), &end);
  // strtod stops at the first character it cannot read, so the end check refuses "12abc" instead
  // of taking 12. The finite check refuses "inf", "nan" and values too large for a double.
  if (end != trimmed.c_str() + trimmed.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

// The result is at least 1, so callers can divide by it without a check.
int64_t periodsPerYear(engine::Frequency frequency) {
  using engine::Frequency;
  switch (frequency) {
    case Frequency::semiAnnual: return 2;
    case Frequency::quarterly: return 4;
    case Frequency::monthly: return 12;
    case Frequency::semiMonthly: return 24;
    case Frequency::biWeekly: return 26;
    case Frequency::weekly: return 52;
    case Frequency::daily: return 365;
    case Frequency::annual:
    case Frequency::oneTime:
    case Frequency::never: break;
  }
  return 1;
}

bool isActiveInYear(const engine::Entity& item, int64_t year) {
  // Only calendar years are compared: an item that ends on 1 January still counts as active for
  // that whole year.
  if (item.startDate && item.startDate->year() > year) return false;
  if (item.endDate && item.endDate->year() < year) return false;
  return true;
}

AnnualCashFlowTotals calculateAnnualCashFlowTotals(const engine::FinancialPlan& plan) {
  // The year comes from the plan's start date, not from today.
  const int64_t year = plan.startDate.year();
  return {annualAmountActiveInYear(plan.effectiveIncomes(), year), annualAmountActiveInYear(plan.expenses, year), year};
}

bool hasAnyCurrentFinancials(const engine::CurrentFinancialState* state) {
  return state && (!state->cashAccounts.empty() || !state->investmentAccounts.empty() || !state->assets.empty() ||
                   !state->debts.empty());
}

std::string frequencyAmountText(engine::Frequency frequency, std::string_view label, double annualAmount) {
  // These two must be handled first: periodsPerYear gives 1 for them as for annual, and they would
  // otherwise read as a yearly amount and lose their label.
  if (frequency == engine::Frequency::oneTime || frequency == engine::Frequency::never) {
    return fmt::format("{} {}", formatCurrency(annualAmount), label);
  }
  const int64_t periods = periodsPerYear(frequency);
  if (periods > 1) {
    return fmt::format("{} {} · {}/yr", formatCurrency(annualAmount / static_cast<double>(periods)), label,
                       formatCurrency(annualAmount));
  }
  return formatCurrency(annualAmount) + "/yr";
}

std::string perPeriodAmountText(engine::Frequency frequency, double annualAmount) {
  static const std::regex trailingZeros(R"(\.?0+$)");
  // The fixed two decimals keep the pattern away from whole-number zeros: "100.00" loses ".00" and
  // becomes "100", "37.50" becomes "37.5", and "0.00" becomes "0".
  const std::string text = engine::fixedText(annualAmount / static_cast<double>(periodsPerYear(frequency)), 2);
  return std::regex_replace(text, trailingZeros, "", std::regex_constants::format_first_only);
}

double annualAmountFor(std::string_view enteredText, engine::Frequency frequency, std::string_view textAtLoad,
                       std::optional<double> annualAmountAtLoad) {
  // Converting the shown text back would lose the rounded part: 1,000 a year shows as 19.23 a
  // week, and 19.23 x 52 is 999.96. While the text is unchanged, the frequency plays no part.
  if (annualAmountAtLoad && enteredText == textAtLoad) return *annualAmountAtLoad;
  return parseNumber(enteredText).value_or(0) * static_cast<double>(periodsPerYear(frequency));
}

std::optional<std::string> annualAmountEcho(engine::Frequency frequency, double annualAmount) {
  if (periodsPerYear(frequency) <= 1 || annualAmount == 0) return std::nullopt;
  return "= " + formatCurrency(annualAmount) + "/yr";
}

std::string planAssumptionsSummaryLine(int64_t totalCount, double growthRate, double dividendYield,
                                       double inflationRate) {
  // The price growth alone would hide the dividends a stock also returns.
  return assumptionSummaryLine(
      {formatPercent(growthRate + dividendYield) + " total stock return", formatPercent(inflationRate) + " inflation"},
      totalCount);
}

std::string monteCarloAssumptionsSummaryLine(int64_t totalCount, double capitalGrowthMean, double inflationMean) {
  return assumptionSummaryLine(
      {formatPercent(capitalGrowthMean) + " price CAGR", formatPercent(inflationMean) + " mean inflation"}, totalCount);
}

std::string resampledHistoryAssumptionsSummaryLine(std::string_view allocationSummary, int64_t totalCount) {
  return assumptionSummaryLine({"Historical returns", std::string(allocationSummary)}, totalCount);
}

// The columns come first in the parameters but second in the text. Both are int64_t, so swapped
// arguments compile without complaint.
std::string projectionTableSummaryLine(int64_t columnCount, int64_t yearCount) {
  return fmt::format("{} {} · {} {}", yearCount, yearCount == 1 ? "year" : "years", columnCount,
                     columnCount == 1 ? "column" : "columns");
}

std::optional<std::string> emptyColumnsNotice(int64_t emptyColumnCount, bool emptyColumnsShown) {
  if (emptyColumnCount < 1) return std::nullopt;
  const std::string columns = emptyColumnCount == 1 ? "1 column" : fmt::format("{} columns", emptyColumnCount);
  return columns + (emptyColumnsShown ? " with no values in this plan" : " hidden — no values in this plan");
}

}  // namespace kestrova::app
