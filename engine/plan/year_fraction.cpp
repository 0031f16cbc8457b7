#include "engine/plan/year_fraction.h"

#include <algorithm>
#include <cmath>

namespace kestrova::engine {
namespace {

DateTime utcDate(const DateTime& value) { return DateTime::utc(value.year(), value.month(), value.day()); }

// Both days count.
double shareOfYear(const DateTime& from, const DateTime& through, int64_t year) {
  const int64_t days = through.difference(from).count() / DateTime::microsecondsPerDay + 1;
  return static_cast<double>(days) / static_cast<double>(daysInYear(year));
}

// `sum` + 1 + 1 + ... (`count` times) rounded after every addition, as a year-by-year sum rounds
// it: adding `count` at once can differ in the last bit. Between two powers of two (below 2^53,
// far beyond any span of years) every addition of 1 is exact, so only the one that crosses into
// the next power rounds, and the loop turns once per power of two rather than once per year.
// `sum` must not be negative.
double addOneAtATime(double sum, int64_t count) {
  while (count > 0) {
    int exponent = 0;
    std::frexp(sum, &exponent);
    const double nextPowerOfTwo = std::ldexp(1.0, exponent);
    const int64_t exactAdditions = std::min(count, static_cast<int64_t>(std::ceil(nextPowerOfTwo - sum)) - 1);
    sum += static_cast<double>(exactAdditions);
    count -= exactAdditions;
    if (count > 0) {
      sum += 1.0;
      --count;
    }
  }
  return sum;
}

}  // namespace

int64_t daysInYear(int64_t year) {
  const bool leap = year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
  return leap ? 366 : 365;
}

// Every whole year between the first and the last contributes exactly 1, so only the two
// partial years need their day counts.
double yearFractionActualActual(const DateTime& start, const DateTime& end) {
  const DateTime first = utcDate(start);
  const DateTime last = utcDate(end);
  if (!first.isBefore(last)) return 0.0;

  const int64_t firstYear = first.year();
  const int64_t lastYear = last.year();
  if (firstYear == lastYear) return shareOfYear(first, last, firstYear);
  const double beforeLastYear =
      addOneAtATime(shareOfYear(first, DateTime::utc(firstYear, 12, 31), firstYear), lastYear - firstYear - 1);
  return beforeLastYear + shareOfYear(DateTime::utc(lastYear, 1, 1), last, lastYear);
}

}  // namespace kestrova::engine
