#pragma once

#include "engine/plan/time_span.h"

namespace kestrova::engine {

// 365 / 12: the days of an average month in the 365-day year the calculators count in.
inline constexpr double daysPerMonth = 30.416666666666668;

// The span's length in days: months of daysPerMonth, quarters of 91.25 days, years of 365. Inline,
// as is spanInMonths: every valuation of every holding measures its span.
inline double spanInDays(const TimeSpan& span) {
  switch (span.unit) {
    case TimeUnit::day: return span.numOfUnits;
    case TimeUnit::month: return span.numOfUnits * daysPerMonth;
    case TimeUnit::quarter: return span.numOfUnits * 91.25;
    case TimeUnit::year: return span.numOfUnits * 365;
  }
  return span.numOfUnits;
}

// The span's length in months: quarters of 3, years of 12, days of 1 / daysPerMonth.
inline double spanInMonths(const TimeSpan& span) {
  switch (span.unit) {
    case TimeUnit::day: return span.numOfUnits / daysPerMonth;
    case TimeUnit::month: return span.numOfUnits;
    case TimeUnit::quarter: return span.numOfUnits * 3;
    case TimeUnit::year: return span.numOfUnits * 12;
  }
  return span.numOfUnits;
}

}  // namespace kestrova::engine
