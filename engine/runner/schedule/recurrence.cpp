/*
 * Computes when the recurring flows and events of a run fire next. Day-based steps count epoch
 * days from an anchor, calendar steps look up the end of a period, and both land on 23:59:59 plus
 * a tag. RecurrenceCalendar builds on these rules: a caller maps a flow's own frequency with
 * scheduledFrequencyFor, passes both frequencies to calculateNextEventDate and feeds each result
 * back as the next `from`. The calendar keeps no progress of its own, so equal arguments give
 * equal dates.
 */
#include "engine/runner/schedule/recurrence.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/base/errors.h"
#include "engine/base/numbers.h"

namespace kestrova::engine {
namespace {

constexpr int64_t secondsPerDay = 86'400;

// 23:59:59 and the tag's milliseconds of the day `epochDay`.
DateTime endOfEpochDayTagged(int64_t epochDay, int64_t millisecondTag) {
  // A tag has to lie in 0 to 999; at 1000 the sum would reach the next midnight.
  return DateTime::utcOfEpochDay(epochDay, (secondsPerDay - 1) * DateTime::microsecondsPerSecond +
                                               millisecondTag * DateTime::microsecondsPerMillisecond);
}

// The first day an occurrence after `from` may fall on.
int64_t anchorEpochDay(const DateTime& from) {
  // A `from` at midnight has its whole day still ahead, so that day counts. A previous occurrence
  // at 23:59:59 moves the anchor to the next day; without this a daily flow would land on the same
  // day again and never advance.
  return from.epochDay() + (from.microsecondOfDay() == 0 ? 0 : 1);
}

bool isCalendarAligned(Frequency frequency) {
  return frequency == Frequency::annual || frequency == Frequency::semiAnnual || frequency == Frequency::quarterly ||
         frequency == Frequency::monthly;
}

}  // namespace

DateTime endOfDayTagged(int64_t year, int64_t month, int64_t day, int64_t millisecondTag) {
  return DateTime::utc(year, month, day, 23, 59, 59, millisecondTag);
}

DateTime endOfDayTagged(const DateTime& instant, int64_t millisecondTag) {
  return endOfEpochDayTagged(instant.epochDay(), millisecondTag);
}

DateTime endOfDay(const DateTime& instant) {
  return endOfDayTagged(instant, 999);
}

DateTime midnightOf(const DateTime& instant) {
  return DateTime::utcOfEpochDay(instant.epochDay());
}

int64_t daysInMonth(int64_t year, int64_t month) {
  constexpr int64_t lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && civil::isLeapYear(year) ? 29 : lengths[month - 1];
}

DateTime addMonthsClamped(const DateTime& date, int64_t months) {
  // For 30 November 2026 plus 3 months, (11 + 3 - 1) / 12 carries 1 year, and 13 mod 12 plus 1
  // gives month 2, so the result is 28 February 2027.
  const int64_t year = date.year() + (date.month() + months - 1) / 12;
  const int64_t month = positiveMod(date.month() - 1 + months, 12) + 1;
  return DateTime::utc(year, month, std::min(date.day(), daysInMonth(year, month)));
}

DateTime calendarPeriodEnd(const DateTime& anchorDay, Frequency frequency) {
  const civil::Date date = anchorDay.calendarDate();
  const int64_t year = date.year;
  const int64_t month = date.month;
  int64_t endMonth = 0;
  switch (frequency) {
    case Frequency::monthly: endMonth = month; break;
    // Integer division finds the quarter: May gives (5 - 1) / 3 = 1, and (1 + 1) * 3 is June.
    case Frequency::quarterly: endMonth = ((month - 1) / 3 + 1) * 3; break;
    case Frequency::semiAnnual: endMonth = month <= 6 ? 6 : 12; break;
    case Frequency::annual: endMonth = 12; break;
    default: throw ArgumentError("Expected a calendar-aligned recurring frequency", "frequency");
  }
  return DateTime::utcOfEpochDay(civil::daysFromDate(year, endMonth, daysInMonth(year, endMonth)));
}

std::optional<DateTime> calculateNextRecurringEventDate(const DateTime& from, Frequency frequency,
                                                        int64_t millisecondTag) {
  const int64_t anchor = anchorEpochDay(from);
  // The anchor is already the first day of the step, so a week adds 6: from midnight on 1 January
  // a weekly flow fires on the 7th, and from there, with the 8th as anchor, on the 14th.
  const auto daysLater = [&](int64_t days) { return endOfEpochDayTagged(anchor + days, millisecondTag); };
  switch (frequency) {
    case Frequency::daily: return daysLater(0);
    case Frequency::weekly: return daysLater(6);
    case Frequency::biWeekly: return daysLater(13);
    case Frequency::semiMonthly: return daysLater(14);
    case Frequency::monthly:
    case Frequency::quarterly:
    case Frequency::semiAnnual:
    case Frequency::annual:
      return endOfDayTagged(calendarPeriodEnd(DateTime::utcOfEpochDay(anchor), frequency), millisecondTag);
    case Frequency::oneTime:
    case Frequency::never: return std::nullopt;
  }
  return std::nullopt;
}

RecurrenceCalendar::RecurrenceCalendar(DateTime startDate, DateTime endTime, PlanExecutionPrecision precision,
                                       std::optional<DateTime> resetDay)
    : startDate_(startDate), endTime_(endTime), precision_(precision), resetDay_(resetDay) {}

Frequency RecurrenceCalendar::scheduledFrequencyFor(Frequency frequency) const {
  const auto spanned = monthsSpanned(frequency);
  if (precision_.mode == PlanExecutionPrecisionMode::real || !spanned) return frequency;
  // The coarser of the run's interval and the flow's own span wins: at 3 months a monthly flow
  // becomes quarterly while an annual one stays annual. An interval of 5 wins over a monthly flow
  // but matches no frequency, so it throws.
  const int64_t bucket = std::max(precision_.intervalMonths.value_or(0), *spanned);
  switch (bucket) {
    case 1: return Frequency::monthly;
    case 3: return Frequency::quarterly;
    case 6: return Frequency::semiAnnual;
    case 12: return Frequency::annual;
    default: throw ArgumentError(fmt::format("Unsupported scheduled frequency bucket: {}", bucket));
  }
}

bool RecurrenceCalendar::aggregatesOccurrences(const PlanExecutionPrecision& precision, Frequency ownFrequency,
                                               Frequency scheduledFrequency) {
  return precision.mode == PlanExecutionPrecisionMode::interval && scheduledFrequency != ownFrequency &&
         ownFrequency != Frequency::oneTime && ownFrequency != Frequency::never;
}

DateTime RecurrenceCalendar::plainRuleOrEnd(const DateTime& from, Frequency frequency, int64_t millisecondTag) const {
  // oneTime and never have no next date and are placed at the run's end instead.
  return calculateNextRecurringEventDate(from, frequency, millisecondTag).value_or(endTime_);
}

DateTime RecurrenceCalendar::calculateNextEventDate(const DateTime& from, Frequency scheduledFrequency,
                                                    int64_t millisecondTag, Frequency ownFrequency) const {
  const bool interval =
      precision_.mode == PlanExecutionPrecisionMode::interval && isCalendarAligned(scheduledFrequency);
  const DateTime next = interval ? calculateIntervalNextEventDate(from, scheduledFrequency, millisecondTag)
                                 : plainRuleOrEnd(from, scheduledFrequency, millisecondTag);
  if (aggregatesOccurrences(ownFrequency, scheduledFrequency)) {
    // A second call from the eve no longer finds it after `from` and returns the full boundary, so
    // a reset splits the bucket in two.
    if (const auto eve = preResetBoundaryBetween(from, next, millisecondTag)) return *eve;
  }
  return next;
}

DateTime RecurrenceCalendar::calculateIntervalNextEventDate(const DateTime& from, Frequency scheduledFrequency,
                                                            int64_t millisecondTag) const {
  if (from.year() > startDate_.year()) return plainRuleOrEnd(from, scheduledFrequency, millisecondTag);
  const int64_t months = *monthsSpanned(scheduledFrequency);
  if (const auto boundary = firstYearIntervalBoundaryAfter(from, months, millisecondTag)) return *boundary;
  // `from` stands at or past the year's last occurrence. Going on from the year end makes 1
  // January the anchor, so quarters continue with 31 March.
  return plainRuleOrEnd(endOfDayTagged(startDate_.year(), 12, 31, millisecondTag), scheduledFrequency, millisecondTag);
}

std::optional<DateTime> RecurrenceCalendar::firstYearIntervalBoundaryAfter(const DateTime& from, int64_t months,
                                                                           int64_t millisecondTag) const {
  const DateTime yearEnd = endOfDayTagged(startDate_.year(), 12, 31, millisecondTag);
  if (!from.isBefore(yearEnd)) return std::nullopt;

  const DateTime anchor = DateTime::utc(startDate_.year(), startDate_.month(), startDate_.day());
  const bool anchorIsMonthEnd = anchor.day() == daysInMonth(anchor.year(), anchor.month());
  // Twelve steps of at least one month already reach the year end, so the bound of 24 does not cut
  // the search short.
  for (int64_t i = 1; i <= 24; ++i) {
    // Each step counts from the start date and not from the step before, so a day clamped in
    // February comes back in March: 30 January gives 28 February, then 30 March.
    const DateTime shifted = addMonthsClamped(anchor, months * i);
    // A bucket ends the day before the next one starts. For a start on the 1st this is day 0,
    // which DateTime::utc carries back into the previous month, so 1 April becomes 31 March.
    const int64_t boundaryDay = anchorIsMonthEnd ? shifted.day() : shifted.day() - 1;
    const DateTime candidate = endOfDayTagged(shifted.year(), shifted.month(), boundaryDay, millisecondTag);
    // A bucket that would cross into the next year is cut at the year end: from 15 March in steps
    // of 3 months, the fourth would end on 14 March, so 31 December is returned.
    if (candidate.isAfter(from)) return candidate.year() > startDate_.year() ? yearEnd : candidate;
  }
  return yearEnd;
}

std::optional<DateTime> RecurrenceCalendar::preResetBoundaryBetween(const DateTime& from, const DateTime& to,
                                                                    int64_t millisecondTag) const {
  if (!resetDay_) return std::nullopt;
  const DateTime eve = endOfDayTagged(resetDay_->year(), resetDay_->month(), resetDay_->day() - 1, millisecondTag);
  // An eve equal to `to` needs no cut, since the bucket ends there anyway.
  if (eve.isAfter(from) && eve.isBefore(to)) return eve;
  return std::nullopt;
}

}  // namespace kestrova::engine
