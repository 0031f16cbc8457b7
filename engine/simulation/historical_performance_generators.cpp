/*
 * Turns a resampled path into annual rates for a period of the plan. generate maps the period to a
 * window of path months, and computePortfolioReturn multiplies the weighted index's growth over
 * the window's runs and annualizes it. Bond yields use that return as it is, while capital growth
 * first takes out the dividend yield of the same period.
 */
#include "engine/simulation/historical_performance_generators.h"

#include <cmath>
#include <string>

#include "engine/base/errors.h"
#include "engine/base/numbers.h"

namespace kestrova::engine {
namespace {

// A missing column is told apart from one that exists but holds no value, and the first combo at
// fault decides the message.
void requireColumnsWithValues(const FinancialPerformanceDataset& dataset, const std::vector<InvestmentCombo>& combos) {
  for (const InvestmentCombo& combo : combos) {
    if (dataset.series(combo.columnName) == nullptr) {
      throw ArgumentError("Historical financial performance dataset has no \"" + combo.columnName + "\" column",
                          "investmentCombos");
    }
    if (!dataset.hasValues(combo.columnName)) {
      throw ArgumentError(
          "Historical financial performance dataset has no values in column \"" + combo.columnName + "\"",
          "investmentCombos");
    }
  }
}

}  // namespace

HistoricalBasePerformanceGenerator::HistoricalBasePerformanceGenerator(std::vector<InvestmentCombo> combos,
                                                                       std::shared_ptr<HistoricalPath> path,
                                                                       const DateTime& startDate,
                                                                       const HistoricalDatasetFolder& folder)
    : mapping_(std::move(path), startDate), combos_(std::move(combos)) {
  // The parameter has been moved from, so the body reads combos_. The checks come before the index
  // is built, so a bad mix or column is reported by name.
  validateInvestmentCombos(combos_);
  requireColumnsWithValues(*folder.performance(), combos_);
  index_ = folder.weightedGrowthIndex(combos_);
}

double HistoricalBasePerformanceGenerator::computePortfolioReturn(int64_t startK, int64_t endK) const {
  // Also keeps the month count in the exponent below at 1 or more.
  if (endK < startK) throw ArgumentError("Invalid period: startK must not be after endK");
  double product = 1;
  mapping_.path().visitSegments(
      startK, endK, [&](int64_t first, int64_t last) { product *= index_->cumulativeGrowthFactor(first, last); });
  // Written as a negation so that NaN is caught along with zero and negative products; each counts
  // as a return of 0.
  if (!(product > 0)) return 0;
  // Growth of 1.21 over 24 months gives 1.21 to the power 0.5, less 1, or 10 % a year; periods
  // under a year are scaled up in the same way.
  return std::pow(product, 12.0 / static_cast<double>(endK - startK + 1)) - 1;
}

HistoricalCapitalGrowthRateGenerator::HistoricalCapitalGrowthRateGenerator(
    std::vector<InvestmentCombo> combos, std::shared_ptr<HistoricalPath> path, const DateTime& startDate,
    const HistoricalDatasetFolder& folder, std::shared_ptr<HistoricalDividendYieldGenerator> dividendYield)
    : HistoricalBasePerformanceGenerator(std::move(combos), std::move(path), startDate, folder),
      dividendYield_(std::move(dividendYield)) {}

FinancialAssumption HistoricalCapitalGrowthRateGenerator::generate(const DateTime& date, const TimeSpan& timeSpan) {
  const auto [startK, endK] = windowMapping().historicalWindow(date, timeSpan);
  const double totalReturn = computePortfolioReturn(startK, endK);
  const double yield = dividendYield_->generate(date, timeSpan).annualRate;
  const double monthlyDividendFactor = 1 + yield / 12;
  // A yield of -12 or less, or NaN, stops here. The 12th power is even and would otherwise turn a
  // negative factor into a plausible positive one.
  if (!(monthlyDividendFactor > 0)) {
    throw StateError("Historical monthly dividend factor must be positive, got annual yield " + doubleText(yield));
  }
  // Divides the dividends out instead of subtracting them: a total return of 8 % and a yield of
  // 2.4 % give 1.08 / 1.002^12 - 1, about 5.44 %.
  return FinancialAssumption::capitalGrowthRate((1 + totalReturn) / std::pow(monthlyDividendFactor, 12) - 1);
}

FinancialAssumption HistoricalBondYieldGenerator::generate(const DateTime& date, const TimeSpan& timeSpan) {
  const auto [startK, endK] = windowMapping().historicalWindow(date, timeSpan);
  return FinancialAssumption::bondYield(computePortfolioReturn(startK, endK));
}

}  // namespace kestrova::engine
