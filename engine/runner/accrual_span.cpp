#include "engine/runner/accrual_span.h"

#include <algorithm>

namespace kestrova::engine {
namespace {

bool isMidnightToTheMillisecond(const DateTime& value) {
  return value.microsecondOfDay() < DateTime::microsecondsPerMillisecond;
}

}  // namespace

int64_t accrualDays(const DateTime& from, const DateTime& to) {
  const int64_t startDay = from.epochDay() + (isMidnightToTheMillisecond(from) ? 0 : 1);
  return to.epochDay() + 1 - startDay;
}

TimeSpan computeYearFractionSpan(const DateTime& from, const DateTime& to) {
  if (!from.isBefore(to)) return {TimeUnit::year, 0};
  int64_t days = accrualDays(from, to);
  // A leap year's 366 days still make exactly one year.
  if (from.year() == to.year()) days = std::clamp<int64_t>(days, 0, 365);
  const double years = static_cast<double>(days) / 365;
  return {TimeUnit::year, years > 0 ? years : 0};
}

}  // namespace kestrova::engine
