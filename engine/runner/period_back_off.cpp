/*
 * Steps an instant back by a frequency: annual to monthly go to the start of the calendar period
 * that holds it, the shorter ones a fixed number of days.
 */
#include "engine/runner/period_back_off.h"

#include <chrono>

namespace kestrova::engine {

namespace {

DateTime daysBefore(const DateTime& instant, int64_t days) { return instant.subtract(std::chrono::hours(24 * days)); }

}  // namespace

DateTime backOffByFrequency(const DateTime& instant, Frequency frequency) {
  switch (frequency) {
    // For the calendar cases, midnight on the period's first day comes back unchanged, not one
    // period earlier.
    case Frequency::annual:
      return DateTime::utc(instant.year(), 1, 1);
    case Frequency::semiAnnual:
      return DateTime::utc(instant.year(), instant.month() > 6 ? 7 : 1, 1);
    case Frequency::quarterly:
      // Integer division drops the remainder: August gives (8 - 1) / 3 * 3 + 1 = 7, so July 1.
      return DateTime::utc(instant.year(), (instant.month() - 1) / 3 * 3 + 1, 1);
    case Frequency::monthly:
      return DateTime::utc(instant.year(), instant.month(), 1);
    case Frequency::semiMonthly:
      return daysBefore(instant, 15);
    case Frequency::biWeekly:
      return daysBefore(instant, 14);
    case Frequency::weekly:
      return daysBefore(instant, 7);
    case Frequency::daily:
      return daysBefore(instant, 1);
    case Frequency::oneTime:
    case Frequency::never:
      break;
  }
  return instant;
}

}  // namespace kestrova::engine
