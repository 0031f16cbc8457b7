#include "engine/runner/state/accrual_span.h"

#include <gtest/gtest.h>

namespace kestrova::engine {
namespace {

TEST(AccrualSpanTest, YearFractionSpanBetweenInstants) {
  struct Case {
    DateTime from;
    DateTime to;
    double years;
  };
  const Case cases[] = {
      // A whole leap year is still exactly one year.
      {DateTime::utc(2024, 1, 1), DateTime::utc(2024, 12, 31, 23, 59, 59, 998), 1.0},
      {DateTime::utc(2025, 1, 1), DateTime::utc(2025, 12, 31, 23, 59, 59, 998), 1.0},
      {DateTime::utc(2025, 12, 31, 23, 59, 59, 998), DateTime::utc(2025, 12, 31, 23, 59, 59, 998), 0.0},
      {DateTime::utc(2026, 3, 31, 23, 59, 59, 555), DateTime::utc(2026, 4, 30, 23, 59, 59, 555), 30.0 / 365},
      {DateTime::utc(2025, 12, 31, 23, 59, 59, 998), DateTime::utc(2026, 1, 31, 23, 59, 59, 555), 31.0 / 365},
      // Across calendar years the leap day counts.
      {DateTime::utc(2024, 1, 1), DateTime::utc(2025, 12, 31, 23, 59, 59, 998), 731.0 / 365},
      {DateTime::utc(2026, 5, 1), DateTime::utc(2026, 4, 1), 0.0},
      // The start day and the day of `to` both count.
      {DateTime::utc(2026, 3, 1), DateTime::utc(2026, 3, 1, 0, 0, 0, 500), 1.0 / 365},
      // Microseconds past midnight still start on that day; a millisecond past starts the next.
      {DateTime::utc(2026, 3, 1, 0, 0, 0, 0, 1), DateTime::utc(2026, 3, 1, 23, 59, 59, 998), 1.0 / 365},
      {DateTime::utc(2026, 3, 1, 0, 0, 0, 0, 999), DateTime::utc(2026, 3, 1, 23, 59, 59, 998), 1.0 / 365},
      {DateTime::utc(2026, 3, 1, 0, 0, 0, 1), DateTime::utc(2026, 3, 1, 23, 59, 59, 998), 0.0},
      // A later instant read in a zone west of UTC can fall on an earlier day: no span, not one below 0.
      {DateTime::utc(2026, 3, 2, 1), DateTime::utc(2026, 3, 2, 3).toLocal(), 0.0},
  };
  for (const auto& c : cases) {
    const TimeSpan span = computeYearFractionSpan(c.from, c.to);
    EXPECT_EQ(span.unit, TimeUnit::year);
    EXPECT_EQ(span.numOfUnits, c.years) << c.from.toIso8601String() << " to " << c.to.toIso8601String();
  }
}

TEST(AccrualSpanTest, AccrualDaysAreNotClamped) {
  EXPECT_EQ(accrualDays(DateTime::utc(2024, 1, 1), DateTime::utc(2024, 12, 31, 23, 59, 59, 998)), 366);
  EXPECT_EQ(accrualDays(DateTime::utc(2024, 1, 1, 12), DateTime::utc(2024, 1, 1, 13)), 0);
  EXPECT_EQ(accrualDays(DateTime::utc(2024, 1, 10), DateTime::utc(2024, 1, 5)), -4);
}

// Instants before 1970 lie at negative microseconds: their days still round towards the past.
TEST(AccrualSpanTest, DaysBefore1970CountLikeLaterOnes) {
  // 500 microseconds past midnight still starts on 31 December; a millisecond past, on 1 January.
  EXPECT_EQ(accrualDays(DateTime::utc(1969, 12, 31, 0, 0, 0, 0, 500), DateTime::utc(1970, 1, 1)), 2);
  EXPECT_EQ(accrualDays(DateTime::utc(1969, 12, 31, 0, 0, 0, 1), DateTime::utc(1970, 1, 1)), 1);
  EXPECT_EQ(accrualDays(DateTime::utc(1969, 12, 30), DateTime::utc(1969, 12, 31, 23, 59, 59)), 2);
}

}  // namespace
}  // namespace kestrova::engine
