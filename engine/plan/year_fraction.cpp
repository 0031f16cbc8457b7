#include "engine/plan/year_fraction.h"

#include <algorithm>

namespace kestrova::engine {
namespace {

DateTime utcDate(const DateTime& value) { return DateTime::utc(value.year(), value.month(), value.day()); }

int64_t wholeDaysBetween(const DateTime& from, const DateTime& to) {
  return to.difference(from).count() / DateTime::microsecondsPerDay;
}

}  // namespace

int64_t daysInYear(int64_t year) {
  const bool leap = year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
  return leap ? 366 : 365;
}

double yearFractionActualActual(const DateTime& start, const DateTime& end) {
  const DateTime first = utcDate(start);
  const DateTime last = utcDate(end);
  if (!first.isBefore(last)) return 0.0;

  double fraction = 0.0;
  for (int64_t year = first.year(); year <= last.year(); ++year) {
    const DateTime segmentStart = year == first.year() ? first : DateTime::utc(year, 1, 1);
    const DateTime segmentEnd = std::min(DateTime::utc(year, 12, 31), last,
                                         [](const DateTime& a, const DateTime& b) { return a.isBefore(b); });
    if (segmentEnd.isBefore(segmentStart)) break;
    fraction += static_cast<double>(wholeDaysBetween(segmentStart, segmentEnd) + 1) /
                static_cast<double>(daysInYear(year));
  }
  return fraction;
}

}  // namespace kestrova::engine
