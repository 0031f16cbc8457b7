#include "app/data/row_time_texts.h"

#include <gtest/gtest.h>

#include "engine/base/errors.h"

namespace kestrova::app {
namespace {

using engine::DateTime;

TEST(RowTimeTextsTest, TimestampsAreUtcWithMillisecondsAndMicrosecondsOnlyWhenSet) {
  const struct {
    DateTime time;
    std::string text;
  } cases[] = {
      {DateTime::utc(2025, 3, 1, 8, 15, 30, 125), "2025-03-01T08:15:30.125Z"},
      {DateTime::utc(2025, 3, 1, 8, 15, 30, 125, 42), "2025-03-01T08:15:30.125042Z"},
      {DateTime::utc(2025, 3, 1), "2025-03-01T00:00:00.000Z"},
      // A local value is written as its instant in UTC: 1,000,000,001 µs after the epoch.
      {DateTime::fromMicrosecondsSinceEpoch(1'000'000'001, false), "1970-01-01T00:16:40.000001Z"},
  };
  for (const auto& c : cases) EXPECT_EQ(timestampText(c.time), c.text) << c.text;
}

TEST(RowTimeTextsTest, DaysAreUtcCalendarDaysWithThePlainYear) {
  const struct {
    DateTime date;
    std::string text;
  } cases[] = {
      {DateTime::utc(2025, 1, 1), "2025-01-01"},
      {DateTime::utc(2055, 12, 31, 23, 59, 59), "2055-12-31"},
      {DateTime::utc(999, 3, 5), "999-03-05"},
      // 20,089 days after the epoch is 2025-01-01 (55 years of which 14 leap); 02:00 UTC of it,
      // held as a local value, is that UTC day in every zone.
      {DateTime::fromMicrosecondsSinceEpoch(20'089 * DateTime::microsecondsPerDay + 7'200'000'000, false),
       "2025-01-01"},
  };
  for (const auto& c : cases) EXPECT_EQ(utcDayText(c.date), c.text) << c.text;
}

TEST(RowTimeTextsTest, StoredDaysReadAsUtcMidnightOrNothing) {
  const struct {
    std::optional<std::string> text;
    std::optional<DateTime> day;
  } cases[] = {
      {std::nullopt, std::nullopt},
      {"", std::nullopt},
      {" \t ", std::nullopt},
      {"not a day", std::nullopt},
      {"2025-01-01", DateTime::utc(2025, 1, 1)},
      {"  2025-01-01  ", DateTime::utc(2025, 1, 1)},
      {"2025-06-30T22:45:00", DateTime::utc(2025, 6, 30)},
      // With a zone the day is the UTC one: 23:30 at -05:00 is 04:30 UTC of the next day.
      {"2025-03-01T23:30:00-05:00", DateTime::utc(2025, 3, 2)},
      {"2025-03-01T08:15:30.125Z", DateTime::utc(2025, 3, 1)},
  };
  for (const auto& c : cases) EXPECT_EQ(parseStoredDay(c.text), c.day) << c.text.value_or("<null>");
}

TEST(RowTimeTextsTest, CalendarDaysKeepTheDatesOwnFields) {
  // Late and early hours of a local date: converted to UTC they would fall on the day after in a
  // zone west of UTC, or the day before east of it.
  EXPECT_EQ(calendarDayText(DateTime::local(2025, 1, 1, 23, 30)), "2025-01-01");
  EXPECT_EQ(calendarDayText(DateTime::local(2025, 1, 1, 0, 30)), "2025-01-01");
  EXPECT_EQ(calendarDayText(DateTime::utc(999, 3, 5, 23, 59)), "999-03-05");
}

TEST(RowTimeTextsTest, DayTextsReadAsUtcMidnight) {
  const struct {
    std::string text;
    DateTime day;
  } cases[] = {
      {"2025-03-01", DateTime::utc(2025, 3, 1)},
      {"999-03-05", DateTime::utc(999, 3, 5)},
      // Only the first three parts count, and the fields roll over as calendar fields do.
      {"2025-03-01-extra", DateTime::utc(2025, 3, 1)},
      {"2025-13-01", DateTime::utc(2026, 1, 1)},
  };
  for (const auto& c : cases) EXPECT_EQ(parseDayText(c.text), c.day) << c.text;
}

TEST(RowTimeTextsTest, DayTextsWithoutThreeIntegersAreRefused) {
  for (const std::string text : {"", "2025-03", "2025-03-", "2025-03-01T00:00", "2025-0x-01", "-2025-03-01", "a-b-c"}) {
    try {
      parseDayText(text);
      ADD_FAILURE() << "no error for " << text;
    } catch (const engine::FormatError& error) {
      EXPECT_EQ(error.what(), "Invalid day text: " + text);
    }
  }
}

}  // namespace
}  // namespace kestrova::app
