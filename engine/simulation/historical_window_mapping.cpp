#include "engine/simulation/historical_window_mapping.h"

#include <cmath>
#include <optional>

#include "engine/base/numbers.h"

namespace kestrova::engine {
namespace {

// The calendar months from `from`'s month to `to`'s month, both counted.
int64_t elapsedMonths(const civil::Date& from, const civil::Date& to) {
  return (to.year - from.year) * 12 + (to.month - from.month) + 1;
}

// The first day (UTC) of the month `months` months after `date`'s month.
DateTime addMonths(const civil::Date& date, int64_t months) {
  return DateTime::utc(date.year, date.month + months);
}

bool isWholeYears(const TimeSpan& timeSpan) {
  return timeSpan.unit == TimeUnit::year && timeSpan.numOfUnits >= 1 &&
         timeSpan.numOfUnits == std::floor(timeSpan.numOfUnits);
}

// The start, on the historical calendar, of a period that ends on the day `periodEnd`, whose
// calendar date is `periodEndDate`.
DateTime periodStartDate(const DateTime& periodEnd, const civil::Date& periodEndDate, const TimeSpan& timeSpan) {
  if (isWholeYears(timeSpan)) return addMonths(periodEndDate, 1 - 12 * toInt64Checked(timeSpan.numOfUnits));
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
  std::optional<HistoricalPath::KeptWindow>& kept = path_->keptWindow();
  const AskedPeriod period = AskedPeriod::of(date, timeSpan);
  if (!kept || kept->period != period || kept->startMicros != startDate_.microsecondsSinceEpoch() ||
      kept->startIsUtc != startDate_.isUtc()) {
    kept = HistoricalPath::KeptWindow{.period = period,
                                      .startMicros = startDate_.microsecondsSinceEpoch(),
                                      .startIsUtc = startDate_.isUtc(),
                                      .window = workedOutWindow(date, timeSpan)};
  }
  return kept->window;
}

HistoricalWindow HistoricalWindowMapping::workedOutWindow(const DateTime& date, const TimeSpan& timeSpan) const {
  const int64_t endMonths = elapsedMonths(startCalendarDate_, date.calendarDate());
  // The last day of the historical month of path month endMonths - 1.
  const DateTime periodEnd =
      addMonths(anchorCalendarDate_, endMonths).subtract(DateTime::Duration(DateTime::microsecondsPerDay));
  const civil::Date periodEndDate = periodEnd.calendarDate();
  const int64_t spanMonths =
      elapsedMonths(periodStartDate(periodEnd, periodEndDate, timeSpan).calendarDate(), periodEndDate);
  return {endMonths - spanMonths, endMonths - 1};
}

}  // namespace kestrova::engine
