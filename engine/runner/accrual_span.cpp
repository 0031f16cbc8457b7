#include "engine/runner/accrual_span.h"

namespace kestrova::engine {
namespace {

bool isMidnightToTheMillisecond(int64_t microsecondOfDay) {
  return microsecondOfDay < DateTime::microsecondsPerMillisecond;
}

// accrualDays, here so that every span counts its days without a call.
inline int64_t countAccrualDays(const DateTime& from, const DateTime& to) {
  if (from.isUtc() && to.isUtc()) {
    // Every checkpoint counts these days: a UTC day and its microseconds come from one division,
    // as epochDay and microsecondOfDay work them out.
    const int64_t fromMicros = from.microsecondsSinceEpoch();
    const int64_t fromDay = civil::floorDivPositive(fromMicros, DateTime::microsecondsPerDay);
    const bool midnight = isMidnightToTheMillisecond(fromMicros - fromDay * DateTime::microsecondsPerDay);
    const int64_t toDay = civil::floorDivPositive(to.microsecondsSinceEpoch(), DateTime::microsecondsPerDay);
    return toDay + 1 - (fromDay + (midnight ? 0 : 1));
  }
  const int64_t startDay = from.epochDay() + (isMidnightToTheMillisecond(from.microsecondOfDay()) ? 0 : 1);
  return to.epochDay() + 1 - startDay;
}

}  // namespace

int64_t accrualDays(const DateTime& from, const DateTime& to) {
  return countAccrualDays(from, to);
}

TimeSpan computeYearFractionSpan(const DateTime& from, const DateTime& to) {
  if (!from.isBefore(to)) return {TimeUnit::year, 0};
  int64_t days = countAccrualDays(from, to);
  // A leap year's 366 days still make exactly one year. Only a longer count is cut (a shorter
  // one, even below 0, comes to the same span), so most spans never read their calendar years.
  if (days > 365 && from.year() == to.year()) days = 365;
  const double years = static_cast<double>(days) / 365;
  return {TimeUnit::year, years > 0 ? years : 0};
}

}  // namespace kestrova::engine
