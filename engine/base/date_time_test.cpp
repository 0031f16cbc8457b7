/*
 * Checks how DateTime is built, read back, compared, printed, parsed and limited in range. Tables
 * of cases drive the broader tests, and the text streamed after an expectation tells which row
 * failed. Rows built with DateTime::local are also read in local time, so they hold without
 * assuming a particular machine zone. The tests share no state and can run in any order.
 */
#include "engine/base/date_time.h"

#include <gtest/gtest.h>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

TEST(DateTimeTest, ComponentsNormaliseOverflowAndZero) {
  struct Case {
    DateTime built;
    int64_t year, month, day;
  };
  // Month 0 is December of the previous year, so month -13 lies thirteen months before December
  // 2025, in November 2024. The last row borrows through every field: one millisecond before
  // midnight on 1 January falls on 31 December 2025.
  const Case cases[] = {
      {DateTime::utc(2025, 13, 1), 2026, 1, 1},     // month 13
      {DateTime::utc(2026, 3, 0), 2026, 2, 28},     // day 0
      {DateTime::utc(2024, 3, 0), 2024, 2, 29},     // day 0 in a leap year
      {DateTime::utc(2026, 1, 32), 2026, 2, 1},     // day 32
      {DateTime::utc(2026, 0, 1), 2025, 12, 1},     // month 0
      {DateTime::utc(2026, -13, 1), 2024, 11, 1},   // negative month
      {DateTime::utc(2026, 1, 1, 24), 2026, 1, 2},  // hour 24
      {DateTime::utc(2026, 1, 1, 0, 0, 0, -1), 2025, 12, 31},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.built.year(), c.year) << c.built.toIso8601String();
    EXPECT_EQ(c.built.month(), c.month) << c.built.toIso8601String();
    EXPECT_EQ(c.built.day(), c.day) << c.built.toIso8601String();
  }
}

TEST(DateTimeTest, ComponentsReadBackInRange) {
  // One microsecond before the epoch, where division that truncates towards zero would give wrong
  // fields and a millisecond count of 0 instead of -1.
  const auto value = DateTime::utc(1969, 12, 31, 23, 59, 59, 999, 999);
  EXPECT_EQ(value.microsecondsSinceEpoch(), -1);
  EXPECT_EQ(value.hour(), 23);
  EXPECT_EQ(value.second(), 59);
  EXPECT_EQ(value.millisecond(), 999);
  EXPECT_EQ(value.microsecond(), 999);
  EXPECT_EQ(value.millisecondsSinceEpoch(), -1);        // towards the past
  EXPECT_EQ(DateTime::utc(2026, 12, 16).weekday(), 3);  // a Wednesday
}

TEST(DateTimeTest, EqualityNeedsTheSameFlagOrderingDoesNot) {
  const auto utc = DateTime::utc(2026, 6, 1, 12);
  const auto local = utc.toLocal();
  EXPECT_NE(utc, local);
  EXPECT_TRUE(utc.isAtSameMomentAs(local));
  EXPECT_EQ(utc.compareTo(local), 0);
  EXPECT_FALSE(utc.isBefore(local));
  EXPECT_TRUE(utc.isBefore(utc.add(DateTime::Duration(1))));
  // The difference is this minus other, so the later value must be the receiver to give a positive
  // day.
  EXPECT_EQ(utc.add(DateTime::Duration(DateTime::microsecondsPerDay)).difference(utc).count(),
            DateTime::microsecondsPerDay);
}

TEST(DateTimeTest, Iso8601RoundTrips) {
  struct Case {
    DateTime value;
    const char* text;
  };
  // Years outside 0 to 9999 carry a sign, and five-digit years are padded to six. The
  // sub-millisecond digits appear only in the row with 7 microseconds, as 555007.
  const Case cases[] = {
      {DateTime::utc(2031, 3, 31, 23, 59, 59, 555), "2031-03-31T23:59:59.555Z"},
      {DateTime::utc(2031, 3, 31, 23, 59, 59, 555, 7), "2031-03-31T23:59:59.555007Z"},
      {DateTime::utc(2026, 1, 1), "2026-01-01T00:00:00.000Z"},
      {DateTime::utc(-1, 1, 1), "-0001-01-01T00:00:00.000Z"},
      {DateTime::utc(12345, 1, 1), "+012345-01-01T00:00:00.000Z"},
      {DateTime::local(2026, 7, 4, 9, 30), "2026-07-04T09:30:00.000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.value.toIso8601String(), c.text);
    // Equality includes the UTC flag, so this also proves that "Z" yields a UTC value and its
    // absence a local one.
    EXPECT_EQ(DateTime::parse(c.text), c.value) << c.text;
  }
}

TEST(DateTimeTest, ParsesOtherIsoForms) {
  struct Case {
    const char* text;
    DateTime expected;
  };
  // An offset is subtracted to reach UTC: 10:15:30+02:00 becomes 08:15:30, and 00:30-01:30 becomes
  // 02:00. Of seven fraction digits the seventh is dropped, leaving 123 milliseconds and 456
  // microseconds.
  const Case cases[] = {
      {"2026-03-01", DateTime::local(2026, 3, 1)},
      {"20260301", DateTime::local(2026, 3, 1)},
      {"2026-03-01 10:15", DateTime::local(2026, 3, 1, 10, 15)},
      {"2026-03-01T10:15:30Z", DateTime::utc(2026, 3, 1, 10, 15, 30)},
      {"2026-03-01T10:15:30.1234567z", DateTime::utc(2026, 3, 1, 10, 15, 30, 123, 456)},
      {"2026-03-01T10:15:30+02:00", DateTime::utc(2026, 3, 1, 8, 15, 30)},
      {"2026-03-01T00:30:00-0130", DateTime::utc(2026, 3, 1, 2, 0, 0)},
  };
  for (const auto& c : cases) EXPECT_EQ(DateTime::parse(c.text), c.expected) << c.text;
}

TEST(DateTimeTest, ParseRejectsBadText) {
  // Parsing is stricter than building from components: 30 February and month 13 are refused here,
  // not normalised. A zone needs a time before it, and nothing may surround the text.
  for (const char* text : {"", "2026", "2026-3-01", "2026-02-30", "2026-13-01", "2026-01-01T25:00", "2026-01-01T10:",
                           "2026-01-01T10:00:00.", "2026-01-01Z", "x2026-01-01", "2026-01-01T10:00:00Zjunk"}) {
    EXPECT_THROW(DateTime::parse(text), FormatError) << text;
  }
}

TEST(DateTimeTest, LocalTimeFollowsTheMachineZone) {
  const auto local = DateTime::local(2026, 1, 15, 8, 0);
  EXPECT_EQ(local.hour(), 8);
  EXPECT_EQ(local.day(), 15);
  EXPECT_FALSE(local.isUtc());
  // January and July together cover both offsets of a zone with daylight saving.
  const auto summer = DateTime::local(2026, 7, 15, 8, 0);
  EXPECT_EQ(summer.hour(), 8);
  EXPECT_EQ(summer.toUtc().toLocal(), summer);
}

// The day number and time of day follow the value's own calendar: a local value late in the
// evening is on its own date wherever UTC has already moved on.
TEST(DateTimeTest, DayNumberAndTimeOfDayReadTheValuesOwnCalendar) {
  struct Case {
    DateTime value;
    int64_t epochDay, microsecondOfDay;
  };
  // The time of day is never negative: one millisecond before the epoch is day -1 plus
  // 86,399,999,000 microseconds, not day 0 minus 1,000.
  const Case cases[] = {
      {DateTime::utc(1970, 1, 1), 0, 0},
      {DateTime::utc(2000, 3, 1, 0, 0, 0, 0, 1), 11017, 1},
      // Before the epoch the day still starts at midnight.
      {DateTime::utc(1969, 12, 31, 23, 59, 59, 999), -1, 86'399'999'000},
      {DateTime::utc(-1, 12, 31, 12), -719529, 43'200'000'000},
      {DateTime::local(2026, 1, 15, 23, 30), 20468, 84'600'000'000},
      {DateTime::local(2026, 7, 15, 0, 0, 0, 1), 20649, 1'000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.value.epochDay(), c.epochDay) << c.value.toIso8601String();
    EXPECT_EQ(c.value.microsecondOfDay(), c.microsecondOfDay) << c.value.toIso8601String();
  }
}

TEST(DateTimeTest, OutOfRangeThrows) {
  EXPECT_THROW(DateTime::utc(300000, 1, 1), RangeError);
  EXPECT_THROW(DateTime::fromMillisecondsSinceEpoch(8'640'000'000'000'001, true), RangeError);
  // 100,000,000 days of 86,400,000 milliseconds make exactly this value, so the limit itself is
  // allowed and one more is not.
  EXPECT_NO_THROW(DateTime::fromMillisecondsSinceEpoch(8'640'000'000'000'000, true));
  // The sum does not fit in int64_t, so add has to detect this instead of wrapping round.
  EXPECT_THROW(DateTime::utc(2026).add(DateTime::Duration(INT64_MAX)), RangeError);

  // The first and last 31 December the range holds, at the end of the day.
  EXPECT_NO_THROW(DateTime::utc(DateTime::lastYearEndYear, 12, 31, 23, 59, 59, 999));
  EXPECT_THROW(DateTime::utc(DateTime::lastYearEndYear + 1, 12, 31), RangeError);
  EXPECT_NO_THROW(DateTime::utc(DateTime::firstYearEndYear, 12, 31));
  // Even the last millisecond of that year is too early, so the whole day lies outside the range.
  EXPECT_THROW(DateTime::utc(DateTime::firstYearEndYear - 1, 12, 31, 23, 59, 59, 999), RangeError);
}

}  // namespace
}  // namespace kestrova::engine
