#include "engine/simulation/historical_window_mapping.h"

#include <cmath>

#include "engine/base/numbers.h"

namespace kestrova::engine {
namespace {

// The calendar months from `from`'s month to `to`'s month, both counted.
int64_t elapsedMonths(const DateTime& from, const DateTime& to) {
  return (to.year() - from.year()) * 12 + (to.month() - from.month()) + 1;
}

// The first day (UTC) of the month `months` months after `date`'s month.
DateTime addMonths(const DateTime& date, int64_t months) {
  return DateTime::utc(date.year(), date.month() + months);
}

bool isWholeYears(const TimeSpan& timeSpan) {
  return timeSpan.unit == TimeUnit::year && timeSpan.numOfUnits >= 1 &&
         timeSpan.numOfUnits == std::floor(timeSpan.numOfUnits);
}

// The start, on the historical calendar, of a period that ends on the day `periodEnd`.
DateTime periodStartDate(const DateTime& periodEnd, const TimeSpan& timeSpan) {
  if (isWholeYears(timeSpan)) return addMonths(periodEnd, 1 - 12 * toInt64Checked(timeSpan.numOfUnits));
  const int64_t days = roundToInt64(spanInYears(timeSpan) * 365.25);
  return periodEnd.subtract(DateTime::Duration(days * DateTime::microsecondsPerDay));
}

}  // namespace

double spanInYears(const TimeSpan& timeSpan) {
  switch (timeSpan.unit) {
    case TimeUnit::year: return timeSpan.numOfUnits;
    case TimeUnit::quarter: return timeSpan.numOfUnits / 4;
    case TimeUnit::month: return timeSpan.numOfUnits / 12;
    case TimeUnit::day: return timeSpan.numOfUnits / 365;
  }
  return timeSpan.numOfUnits;
}

HistoricalWindow HistoricalWindowMapping::historicalWindow(const DateTime& date, const TimeSpan& timeSpan) const {
  const int64_t endMonths = elapsedMonths(startDate_, date);
  // The last day of the historical month of path month endMonths - 1.
  const DateTime periodEnd =
      addMonths(path_->anchorDate(), endMonths).subtract(DateTime::Duration(DateTime::microsecondsPerDay));
  const int64_t spanMonths = elapsedMonths(periodStartDate(periodEnd, timeSpan), periodEnd);
  return {endMonths - spanMonths, endMonths - 1};
}

}  // namespace kestrova::engine
