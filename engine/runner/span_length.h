#pragma once

#include "engine/plan/time_span.h"

namespace kestrova::engine {

// 365 / 12: the days of an average month in the 365-day year the calculators count in.
inline constexpr double daysPerMonth = 30.416666666666668;

// The span's length in days: months of daysPerMonth, quarters of 91.25 days, years of 365.
double spanInDays(const TimeSpan& span);
// The span's length in months: quarters of 3, years of 12, days of 1 / daysPerMonth.
double spanInMonths(const TimeSpan& span);

}  // namespace kestrova::engine
