/*
 * Finds where the period of a frequency began: calendar frequencies snap to the first of a month,
 * while day-based ones subtract a fixed count of 24-hour days from the instant itself.
 */
#include "engine/runner/schedule/period_back_off.h"

#include <chrono>

namespace kestrova::engine {

namespace {

DateTime daysBefore(const DateTime& instant, int64_t days) {
  return instant.subtract(std::chrono::hours(24 * days));
}

}  // namespace

DateTime backOffByFrequency(const DateTime& instant, Frequency frequency) {
  const civil::Date date = instant.calendarDate();
  const auto firstOf = [&date](int64_t month) {
    return DateTime::utcOfEpochDay(civil::daysFromDate(date.year, month, 1));
  };
  switch (frequency) {
    case Frequency::annual: return firstOf(1);
    case Frequency::semiAnnual: return firstOf(date.month > 6 ? 7 : 1);
    // Integer division drops the months already past in the quarter: August gives (8 - 1) / 3 * 3
    // + 1 = 7, so July 1.
    case Frequency::quarterly: return firstOf((date.month - 1) / 3 * 3 + 1);
    case Frequency::monthly: return firstOf(date.month);
    case Frequency::semiMonthly: return daysBefore(instant, 15);
    case Frequency::biWeekly: return daysBefore(instant, 14);
    case Frequency::weekly: return daysBefore(instant, 7);
    case Frequency::daily: return daysBefore(instant, 1);
    case Frequency::oneTime:
    case Frequency::never: break;
  }
  return instant;
}

}  // namespace kestrova::engine
