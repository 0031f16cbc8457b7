/*
 * Pins down the dates on which recurring flows fire, first for the plain rules and then for a
 * RecurrenceCalendar with its buckets. The calendar tests mostly go through `schedule`, which maps
 * the flow's frequency once and then feeds each date back as the next starting point. A wrong date
 * early in a list therefore shifts the ones after it, so read a failure from its first difference.
 * The expected dates carry the tag that was passed in, which makes a lost tag fail as well.
 */
#include "engine/runner/schedule/recurrence.h"

#include <vector>

#include <gtest/gtest.h>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

DateTime at(int64_t year, int64_t month, int64_t day, int64_t tag) {
  return endOfDayTagged(year, month, day, tag);
}

TEST(RecurrenceTest, NextOccurrenceOfEachFrequency) {
  struct Case {
    DateTime from;
    Frequency frequency;
    int64_t tag;
    DateTime expected;
  };
  // The starting time matters as much as the day. Midnight on 1 January lets a daily flow fire
  // that same day, while 23:59:59.545 moves it to the 2nd. Likewise midnight on 31 January still
  // yields 31 January, but the occurrence at the end of that day yields 28 February. A tag of 0 is
  // still 23:59:59 and not midnight, so 28 February 2024 leads to the leap day.
  const Case cases[] = {
      {DateTime::utc(2026, 1, 1), Frequency::daily, 545, at(2026, 1, 1, 545)},
      {at(2026, 1, 1, 545), Frequency::daily, 545, at(2026, 1, 2, 545)},
      {DateTime::utc(2026, 1, 1), Frequency::weekly, 555, at(2026, 1, 7, 555)},
      {at(2026, 1, 7, 555), Frequency::weekly, 555, at(2026, 1, 14, 555)},
      {DateTime::utc(2026, 1, 1), Frequency::biWeekly, 0, at(2026, 1, 14, 0)},
      {DateTime::utc(2026, 1, 1), Frequency::semiMonthly, 0, at(2026, 1, 15, 0)},
      {at(2026, 1, 31, 558), Frequency::monthly, 558, at(2026, 2, 28, 558)},
      {at(2024, 2, 28, 0), Frequency::monthly, 0, at(2024, 2, 29, 0)},
      {DateTime::utc(2026, 1, 31), Frequency::monthly, 0, at(2026, 1, 31, 0)},
      {at(2026, 3, 31, 888), Frequency::quarterly, 888, at(2026, 6, 30, 888)},
      {DateTime::utc(2026, 1, 1), Frequency::semiAnnual, 0, at(2026, 6, 30, 0)},
      {at(2026, 6, 30, 0), Frequency::semiAnnual, 0, at(2026, 12, 31, 0)},
      {at(2026, 12, 31, 888), Frequency::annual, 888, at(2027, 12, 31, 888)},
      // A local input is read in its own zone; the result is always UTC.
      {DateTime::local(2026, 3, 10, 12), Frequency::daily, 1, at(2026, 3, 11, 1)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(calculateNextRecurringEventDate(c.from, c.frequency, c.tag), c.expected)
        << textForm(c.frequency) << " from " << c.from.toIso8601String();
  }
  EXPECT_EQ(calculateNextRecurringEventDate(DateTime::utc(2026, 1, 1), Frequency::oneTime, 0), std::nullopt);
  EXPECT_EQ(calculateNextRecurringEventDate(DateTime::utc(2026, 1, 1), Frequency::never, 0), std::nullopt);
}

// The step is a fixed 15 days and does not follow the halves of a month: after 14 February 2026 it
// reaches 1 March, so February gets a single occurrence.
TEST(RecurrenceTest, SemiMonthlyStepsFifteenDays) {
  std::vector<DateTime> dates;
  DateTime from = DateTime::utc(2026, 1, 1);
  for (int i = 0; i < 5; ++i) {
    from = *calculateNextRecurringEventDate(from, Frequency::semiMonthly, 0);
    dates.push_back(from);
  }
  EXPECT_EQ(dates, (std::vector<DateTime>{at(2026, 1, 15, 0), at(2026, 1, 30, 0), at(2026, 2, 14, 0), at(2026, 3, 1, 0),
                                          at(2026, 3, 16, 0)}));
}

TEST(RecurrenceTest, CalendarPeriodEndRefusesDayBasedFrequencies) {
  try {
    calendarPeriodEnd(DateTime::utc(2026, 1, 1), Frequency::weekly);
    ADD_FAILURE();
  } catch (const ArgumentError& error) {
    // The message and the argument's name are separate: what() gives the text alone and name() the
    // argument.
    EXPECT_STREQ(error.what(), "Expected a calendar-aligned recurring frequency");
    EXPECT_EQ(error.name(), "frequency");
  }
}

TEST(RecurrenceTest, MonthHelpers) {
  EXPECT_EQ(daysInMonth(2024, 2), 29);
  // 2100 divides by 100 but not by 400, so it is no leap year.
  EXPECT_EQ(daysInMonth(2100, 2), 28);
  EXPECT_EQ(daysInMonth(2026, 12), 31);
  EXPECT_EQ(addMonthsClamped(DateTime::utc(2026, 1, 31), 1), DateTime::utc(2026, 2, 28));
  // Covers the carry into a new year and the cut to a shorter month at once.
  EXPECT_EQ(addMonthsClamped(DateTime::utc(2026, 11, 30), 3), DateTime::utc(2027, 2, 28));
  EXPECT_EQ(addMonthsClamped(DateTime::utc(2026, 3, 15), 24), DateTime::utc(2028, 3, 15));
}

// The end lies far beyond the dates tested here, so it shows up only where a flow has no next date
// of its own.
RecurrenceCalendar calendar(DateTime start, PlanExecutionPrecision precision,
                            std::optional<DateTime> reset = std::nullopt) {
  return RecurrenceCalendar(start, at(2060, 12, 31, 999), precision, reset);
}

// `from` is overwritten with each result, as the calendar expects from its callers. The first date
// depends on whether the initial `from` is midnight or an earlier occurrence.
std::vector<DateTime> schedule(const RecurrenceCalendar& c, Frequency own, int64_t tag, DateTime from, int count) {
  const Frequency scheduled = c.scheduledFrequencyFor(own);
  std::vector<DateTime> dates;
  for (int i = 0; i < count; ++i) {
    from = c.calculateNextEventDate(from, scheduled, tag, own);
    dates.push_back(from);
  }
  return dates;
}

TEST(RecurrenceCalendarTest, ScheduledFrequencyTable) {
  // Ordered like the columns of each row below: expected[i] belongs to own[i], so the two lists
  // have to change together.
  const Frequency own[] = {Frequency::annual,      Frequency::semiAnnual, Frequency::quarterly, Frequency::monthly,
                           Frequency::semiMonthly, Frequency::biWeekly,   Frequency::weekly,    Frequency::daily};
  struct Row {
    int64_t months;
    Frequency expected[8];
  };
  using F = Frequency;
  const Row rows[] = {
      {1, {F::annual, F::semiAnnual, F::quarterly, F::monthly, F::monthly, F::monthly, F::monthly, F::monthly}},
      {3,
       {F::annual, F::semiAnnual, F::quarterly, F::quarterly, F::quarterly, F::quarterly, F::quarterly, F::quarterly}},
      {6,
       {F::annual, F::semiAnnual, F::semiAnnual, F::semiAnnual, F::semiAnnual, F::semiAnnual, F::semiAnnual,
        F::semiAnnual}},
      {12, {F::annual, F::annual, F::annual, F::annual, F::annual, F::annual, F::annual, F::annual}},
  };
  for (const auto& row : rows) {
    const auto c = calendar(DateTime::utc(2026, 1, 1), PlanExecutionPrecision::interval(row.months));
    for (size_t i = 0; i < 8; ++i) {
      EXPECT_EQ(c.scheduledFrequencyFor(own[i]), row.expected[i]) << row.months << " " << textForm(own[i]);
    }
    EXPECT_EQ(c.scheduledFrequencyFor(F::oneTime), F::oneTime);
    EXPECT_EQ(c.scheduledFrequencyFor(F::never), F::never);
  }
  const auto real = calendar(DateTime::utc(2026, 1, 1), PlanExecutionPrecision::real());
  EXPECT_EQ(real.scheduledFrequencyFor(F::weekly), F::weekly);
  // A weekly flow under an interval of 5 months gives a bucket of 5, which stands for no
  // frequency.
  EXPECT_THROW(
      calendar(DateTime::utc(2026, 1, 1), PlanExecutionPrecision::interval(5)).scheduledFrequencyFor(F::weekly),
      ArgumentError);
}

// Weekly flows gathered by month aggregate, but a flow already at the scheduled frequency stands
// for itself. A oneTime flow does not aggregate although the frequencies differ, and real
// precision rules it out altogether.
TEST(RecurrenceCalendarTest, AggregatesOnlyWhenIntervalChangesTheFrequency) {
  const auto monthly = calendar(DateTime::utc(2026, 1, 1), PlanExecutionPrecision::interval(1));
  EXPECT_TRUE(monthly.aggregatesOccurrences(Frequency::weekly, Frequency::monthly));
  EXPECT_FALSE(monthly.aggregatesOccurrences(Frequency::monthly, Frequency::monthly));
  EXPECT_FALSE(monthly.aggregatesOccurrences(Frequency::oneTime, Frequency::monthly));
  const auto real = calendar(DateTime::utc(2026, 1, 1), PlanExecutionPrecision::real());
  EXPECT_FALSE(real.aggregatesOccurrences(Frequency::weekly, Frequency::monthly));
}

TEST(RecurrenceCalendarTest, QuarterlyBucketsFromJanuaryFirst) {
  const auto c = calendar(DateTime::utc(2026, 1, 1), PlanExecutionPrecision::interval(3));
  // From 1 January the boundaries counted from the start fall on the calendar quarters: 1 April
  // less a day is 31 March. The list runs into 2027 to cover the change to the plain calendar
  // rule.
  EXPECT_EQ(schedule(c, Frequency::monthly, 545, DateTime::utc(2026, 1, 1), 6),
            (std::vector<DateTime>{at(2026, 3, 31, 545), at(2026, 6, 30, 545), at(2026, 9, 30, 545),
                                   at(2026, 12, 31, 545), at(2027, 3, 31, 545), at(2027, 6, 30, 545)}));
}

TEST(RecurrenceCalendarTest, FirstYearBucketsCountFromTheStartDate) {
  const auto march = calendar(DateTime::utc(2026, 3, 15), PlanExecutionPrecision::interval(3));
  // Buckets start on the 15th and so end on the 14th. The one that opens on 15 December is cut to
  // 17 days by the year end, and from 2027 on the calendar quarters apply.
  EXPECT_EQ(schedule(march, Frequency::weekly, 545, DateTime::utc(2026, 3, 15), 5),
            (std::vector<DateTime>{at(2026, 6, 14, 545), at(2026, 9, 14, 545), at(2026, 12, 14, 545),
                                   at(2026, 12, 31, 545), at(2027, 3, 31, 545)}));

  const auto january30 = calendar(DateTime::utc(2026, 1, 30), PlanExecutionPrecision::interval(1));
  // One month after 30 January is clamped to 28 February, and the day before it is the 27th. March
  // is counted from the start again, so it ends on the 29th and does not inherit the shorter day.
  EXPECT_EQ(schedule(january30, Frequency::weekly, 0, DateTime::utc(2026, 1, 30), 2),
            (std::vector<DateTime>{at(2026, 2, 27, 0), at(2026, 3, 29, 0)}));

  // A start on a month end keeps month ends as boundaries.
  const auto monthEnd = calendar(DateTime::utc(2026, 4, 30), PlanExecutionPrecision::interval(1));
  // The start is the last day of April, so the shifted day is kept without taking one off: 30 May,
  // then 30 June.
  EXPECT_EQ(schedule(monthEnd, Frequency::daily, 0, DateTime::utc(2026, 4, 30), 2),
            (std::vector<DateTime>{at(2026, 5, 30, 0), at(2026, 6, 30, 0)}));
}

TEST(RecurrenceCalendarTest, AggregatedBucketIsCutOnTheEveOfAReset) {
  const auto c = calendar(DateTime::utc(2026, 1, 1), PlanExecutionPrecision::interval(3), DateTime::utc(2026, 6, 10));
  // The eve of 10 June cuts the second quarter. The next call starts from that eve and gives the
  // rest of the bucket, up to 30 June.
  EXPECT_EQ(schedule(c, Frequency::monthly, 545, at(2026, 3, 31, 545), 2),
            (std::vector<DateTime>{at(2026, 6, 9, 545), at(2026, 6, 30, 545)}));
  // A flow at its own frequency is not cut.
  EXPECT_EQ(schedule(c, Frequency::quarterly, 545, at(2026, 3, 31, 545), 1),
            (std::vector<DateTime>{at(2026, 6, 30, 545)}));
}

TEST(RecurrenceCalendarTest, TwelveMonthIntervalIsAnnualForEveryFlow) {
  const auto c = calendar(DateTime::utc(2026, 1, 1), PlanExecutionPrecision::interval(12));
  // Twelve months is the widest bucket, so even a half-yearly flow is raised to annual. One year
  // after 1 January, less a day, is 31 December of the start year.
  for (auto own : {Frequency::daily, Frequency::monthly, Frequency::semiAnnual}) {
    EXPECT_EQ(schedule(c, own, 0, DateTime::utc(2026, 1, 1), 2),
              (std::vector<DateTime>{at(2026, 12, 31, 0), at(2027, 12, 31, 0)}))
        << textForm(own);
  }
}

TEST(RecurrenceCalendarTest, OneTimeFlowsGoToTheRunsEnd) {
  // oneTime is not calendar-aligned, so interval precision does not apply to it; the plain rule
  // finds no date and the end time takes its place.
  const auto c = calendar(DateTime::utc(2026, 1, 1), PlanExecutionPrecision::interval(3));
  EXPECT_EQ(c.calculateNextEventDate(DateTime::utc(2026, 1, 1), Frequency::oneTime, 0, Frequency::oneTime),
            c.endTime());
}

}  // namespace
}  // namespace kestrova::engine
