#pragma once

#include <cstdint>

// Conversions between proleptic Gregorian dates and day numbers counted from 1970-01-01, in
// plain integer arithmetic: the hot paths of a projection count days by the million.
namespace kestrova::engine::civil {

struct Date {
  int64_t year, month, day;
};

// Rounds towards negative infinity; `divisor` must be positive.
constexpr int64_t floorDivPositive(int64_t value, int64_t divisor) {
  // Years, days and instants after 1970 are not negative: their truncated quotient is already the floor.
  if (value >= 0) return value / divisor;
  const int64_t quotient = value / divisor;
  return value % divisor < 0 ? quotient - 1 : quotient;
}

constexpr bool isLeapYear(int64_t year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// Days since 1970-01-01 of a date with `month` in 1..12 (`day` may run past the month's end).
constexpr int64_t daysFromDate(int64_t year, int64_t month, int64_t day) {
  year -= month <= 2 ? 1 : 0;
  const int64_t era = floorDivPositive(year, 400);
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

constexpr Date dateFromDays(int64_t days) {
  days += 719468;
  const int64_t era = floorDivPositive(days, 146097);
  const int64_t dayOfEra = days - era * 146097;
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t mp = (5 * dayOfYear + 2) / 153;
  const int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

static_assert(daysFromDate(1970, 1, 1) == 0);
static_assert(daysFromDate(2000, 3, 1) == 11017);
static_assert(dateFromDays(-1).year == 1969 && dateFromDays(-1).month == 12 && dateFromDays(-1).day == 31);

}  // namespace kestrova::engine::civil
