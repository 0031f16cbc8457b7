#pragma once

#include <cstdint>
#include <optional>

#include "engine/base/date_time.h"
#include "engine/base/frequency.h"
#include "engine/plan/plan_execution_precision.h"

namespace kestrova::engine {

// Every recurring occurrence fires at 23:59:59 UTC of its day plus a millisecond tag that
// orders the kinds of events of one day.
DateTime endOfDayTagged(int64_t year, int64_t month, int64_t day, int64_t millisecondTag);
// The same on the calendar day of `instant`.
DateTime endOfDayTagged(const DateTime& instant, int64_t millisecondTag);
// The last millisecond of the calendar day of `instant`.
DateTime endOfDay(const DateTime& instant);
// 00:00 UTC of the calendar day of `instant`.
DateTime midnightOf(const DateTime& instant);

// The next occurrence strictly after `from` of a recurrence with `frequency`; nothing for
// oneTime and never. Day-based kinds step 1, 7, 14 or 15 days from the anchor day (the day of
// `from` when it lies at midnight, else the next day); the calendar kinds land on month,
// quarter, half-year and year ends.
std::optional<DateTime> calculateNextRecurringEventDate(const DateTime& from, Frequency frequency,
                                                        int64_t millisecondTag);

// The last day (at UTC midnight) of the calendar month, quarter, half-year or year that holds
// `anchorDay`. Throws ArgumentError for any other frequency.
DateTime calendarPeriodEnd(const DateTime& anchorDay, Frequency frequency);

// The last day of a month, 1 to 12 (29 for February of a leap year).
int64_t daysInMonth(int64_t year, int64_t month);

// `date` moved by whole months at UTC midnight, its day cut to the length of the new month.
DateTime addMonthsClamped(const DateTime& date, int64_t months);

// The recurrence rules of one run: its start, its end time, its precision and, when the run
// resets balances to today's values, the reset day. In interval precision, flows faster than
// the bucket are gathered and fire once per bucket; first-year buckets count from the start.
class RecurrenceCalendar {
 public:
  RecurrenceCalendar(DateTime startDate, DateTime endTime, PlanExecutionPrecision precision,
                     std::optional<DateTime> resetDay);

  // The frequency at which a flow of `frequency` is actually scheduled.
  Frequency scheduledFrequencyFor(Frequency frequency) const;
  // Whether one scheduled event stands for several occurrences of the flow.
  bool aggregatesOccurrences(Frequency ownFrequency, Frequency scheduledFrequency) const {
    return aggregatesOccurrences(precision_, ownFrequency, scheduledFrequency);
  }
  // The same for any calendar of `precision`, which alone decides it.
  static bool aggregatesOccurrences(const PlanExecutionPrecision& precision, Frequency ownFrequency,
                                    Frequency scheduledFrequency);
  // The end of the next bucket of a flow, cut on the eve of a reset when it aggregates.
  DateTime calculateNextEventDate(const DateTime& from, Frequency scheduledFrequency, int64_t millisecondTag,
                                  Frequency ownFrequency) const;
  DateTime calculateIntervalNextEventDate(const DateTime& from, Frequency scheduledFrequency,
                                          int64_t millisecondTag) const;
  // The first bucket boundary of the start year after `from`, counted from the start date.
  std::optional<DateTime> firstYearIntervalBoundaryAfter(const DateTime& from, int64_t months,
                                                         int64_t millisecondTag) const;
  // The eve of the reset day when it lies strictly between `from` and `to`.
  std::optional<DateTime> preResetBoundaryBetween(const DateTime& from, const DateTime& to,
                                                  int64_t millisecondTag) const;

  const DateTime& startDate() const { return startDate_; }
  const DateTime& endTime() const { return endTime_; }
  const PlanExecutionPrecision& precision() const { return precision_; }

 private:
  DateTime plainRuleOrEnd(const DateTime& from, Frequency frequency, int64_t millisecondTag) const;

  DateTime startDate_;
  DateTime endTime_;
  PlanExecutionPrecision precision_;
  std::optional<DateTime> resetDay_;
};

}  // namespace kestrova::engine
