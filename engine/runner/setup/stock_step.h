#pragma once

#include <cstdint>

#include "engine/base/date_time.h"
#include "engine/plan/time_span.h"
#include "engine/runner/state/remembered_year.h"

namespace kestrova::engine {

// What a valuation of a stock over one stretch works out before it looks at the holding: the
// same for every stock of one distribution period valued over that stretch at that growth rate.
struct StockStep {
  double periodYears = 0;
  int64_t wholePeriods = 0;
  // The elapsed share of the period after the whole ones; 0 when none elapsed.
  double remainder = 0;
  double periodFactor = 1;
  // Read only when remainder is above 0.
  double partialFactor = 1;
};

// The step over `span` with `yearFraction` the calendar days of the stretch over the days of its
// final year, for dividends every `dividendDistributionMonths` (at least 1).
StockStep stockStepOf(double yearFraction, int64_t dividendDistributionMonths, const TimeSpan& span, double growthRate);

// The calendar days from `from` to `to` over the days of the year of `to`, read through `years`;
// 0 when none elapsed.
double stretchYearFraction(const DateTime& from, const DateTime& to, RememberedYear& years);

}  // namespace kestrova::engine
