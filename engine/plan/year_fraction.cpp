#include "engine/plan/year_fraction.h"

#include <algorithm>
#include <cmath>

namespace kestrova::engine {
namespace {

// Both days count.
double shareOfYear(int64_t fromDay, int64_t throughDay, int64_t year) {
  return static_cast<double>(throughDay - fromDay + 1) / static_cast<double>(daysInYear(year));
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
  return civil::isLeapYear(year) ? 366 : 365;
}

// Every whole year between the first and the last contributes exactly 1, so only the two
// partial years need their day counts.
double yearFractionActualActual(const DateTime& start, const DateTime& end) {
  const int64_t firstDay = start.epochDay();
  const int64_t lastDay = end.epochDay();
  if (firstDay >= lastDay) return 0.0;

  const int64_t firstYear = civil::dateFromDays(firstDay).year;
  const int64_t lastYear = civil::dateFromDays(lastDay).year;
  if (firstYear == lastYear) return shareOfYear(firstDay, lastDay, firstYear);
  const double beforeLastYear =
      addOneAtATime(shareOfYear(firstDay, civil::daysFromDate(firstYear, 12, 31), firstYear), lastYear - firstYear - 1);
  return beforeLastYear + shareOfYear(civil::daysFromDate(lastYear, 1, 1), lastDay, lastYear);
}

}  // namespace kestrova::engine
