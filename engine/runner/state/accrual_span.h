#pragma once

#include <cstdint>

#include "engine/base/civil_days.h"
#include "engine/base/date_time.h"
#include "engine/plan/time_span.h"

namespace kestrova::engine {
namespace accrual_span_detail {

inline bool isMidnightToTheMillisecond(int64_t microsecondOfDay) {
  return microsecondOfDay < DateTime::microsecondsPerMillisecond;
}

}  // namespace accrual_span_detail

// Whole days from the first accrual day of `from` through the day of `to`, both counted. The
// first accrual day is the date of `from`, or the next date when `from` is past midnight (the
// microseconds are not looked at). Not above 0 when `to` lies before that day. Inline, as is
// computeYearFractionSpan: every checkpoint of every holding counts these days.
inline int64_t accrualDays(const DateTime& from, const DateTime& to) {
  using accrual_span_detail::isMidnightToTheMillisecond;
  if (from.isUtc() && to.isUtc()) {
    // In UTC the first accrual day is the one after the day of the instant a millisecond before
    // `from`: one division for each end.
    const int64_t beforeStart = civil::floorDivPositive(
        from.microsecondsSinceEpoch() - DateTime::microsecondsPerMillisecond, DateTime::microsecondsPerDay);
    return civil::floorDivPositive(to.microsecondsSinceEpoch(), DateTime::microsecondsPerDay) - beforeStart;
  }
  const int64_t startDay = from.epochDay() + (isMidnightToTheMillisecond(from.microsecondOfDay()) ? 0 : 1);
  return to.epochDay() + 1 - startDay;
}

// The year span over which a holding accrues from `from` to `to`: the accrual days over 365,
// at most one whole year within one calendar year, 0 when `from` is not before `to`.
inline TimeSpan computeYearFractionSpan(const DateTime& from, const DateTime& to) {
  if (!from.isBefore(to)) return {TimeUnit::year, 0};
  int64_t days = accrualDays(from, to);
  // A leap year's 366 days still make exactly one year. Only a longer count is cut (a shorter
  // one, even below 0, comes to the same span), so most spans never read their calendar years.
  if (days > 365 && from.year() == to.year()) days = 365;
  const double years = static_cast<double>(days) / 365;
  return {TimeUnit::year, years > 0 ? years : 0};
}

}  // namespace kestrova::engine
