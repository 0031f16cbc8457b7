/*
 * Splits the span of a stock valuation into whole dividend periods and a leftover share of the
 * next, and works out the growth factor of each. ValuationSteps gets the year fraction from
 * stretchYearFraction first and hands it to stockStepOf.
 */
#include "engine/runner/setup/stock_step.h"

#include <cmath>

#include "engine/base/numbers.h"
#include "engine/plan/year_fraction.h"
#include "engine/runner/state/accrual_span.h"
#include "engine/runner/state/span_length.h"

namespace kestrova::engine {
namespace {

// (1 + growthRate)^years, or 0 once the rate has wiped the holding out.
double growthFactor(double growthRate, double years) {
  // A base below 0 with a fractional exponent would make std::pow return NaN, and at exactly -1
  // zero years would give 1.
  return growthRate <= -1 ? 0 : std::pow(1 + growthRate, years);
}

}  // namespace

StockStep stockStepOf(double yearFraction, int64_t dividendDistributionMonths, const TimeSpan& span,
                      double growthRate) {
  StockStep step;
  step.periodYears = static_cast<double>(dividendDistributionMonths) / 12;
  const double periodDays = roundHalfAway(step.periodYears * 365);
  const double periods = spanInMonths(span) / static_cast<double>(dividendDistributionMonths);
  const double wholePeriods = std::floor(periods);
  double partialYears = 0;
  step.remainder = periods - wholePeriods;
  if (step.remainder > 0) {
    // Month counts are averages; the calendar days decide how much of the last period elapsed.
    step.remainder = clampChecked(spanInDays(span) / periodDays - wholePeriods, 0.0, 1.0);
    // With quarterly dividends, a year fraction of 0.6 and two whole periods, this leaves 0.6 - 2
    // * 0.25 = 0.1 years.
    partialYears = clampChecked(yearFraction - wholePeriods * step.periodYears, 0.0, step.periodYears);
  }
  step.periodFactor = growthFactor(growthRate, step.periodYears);
  step.wholePeriods = toInt64Checked(wholePeriods);
  // Tested again because the day count may have clamped the remainder to 0.
  if (step.remainder > 0) step.partialFactor = growthFactor(growthRate, partialYears);
  return step;
}

double stretchYearFraction(const DateTime& from, const DateTime& to, RememberedYear& years) {
  const int64_t days = accrualDays(from, to);
  return days > 0 ? static_cast<double>(days) / static_cast<double>(daysInYear(years.yearOf(to))) : 0;
}

}  // namespace kestrova::engine
