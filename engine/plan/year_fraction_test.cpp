#include "engine/plan/year_fraction.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace kestrova::engine {
namespace {

TEST(YearFractionTest, CountsEachYearAgainstItsOwnLength) {
  struct Case {
    DateTime start, end;
    double expected;
  };
  const Case cases[] = {
      {DateTime::utc(2024, 3, 1), DateTime::utc(2025, 2, 28), 306.0 / 366 + 59.0 / 365},
      {DateTime::utc(2024, 1, 1), DateTime::utc(2025, 1, 1), 1 + 1.0 / 365},
      {DateTime::utc(2025, 1, 1), DateTime::utc(2025, 12, 31), 1},
      {DateTime::utc(2025, 1, 1, 23), DateTime::utc(2025, 1, 2, 1), 2.0 / 365},
      {DateTime::utc(2025, 6, 1), DateTime::utc(2025, 6, 1), 0},
      {DateTime::utc(2025, 6, 2), DateTime::utc(2025, 6, 1), 0},
      {DateTime::local(2025, 1, 1, 23), DateTime::local(2025, 1, 2, 1), 2.0 / 365},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(yearFractionActualActual(c.start, c.end), c.expected)
        << c.start.toIso8601String() << " to " << c.end.toIso8601String();
  }
}

TEST(YearFractionTest, FollowsTheGregorianLeapYearsAcrossCenturiesAndBeforeYearOne) {
  struct Case {
    DateTime start, end;
    double expected;
  };
  const Case cases[] = {
      // 1900 and 2100 are common years, 2000 a leap year.
      {DateTime::utc(1900, 2, 28), DateTime::utc(1900, 3, 1), 2.0 / 365},
      {DateTime::utc(2000, 2, 28), DateTime::utc(2000, 3, 1), 3.0 / 366},
      {DateTime::utc(2100, 2, 28), DateTime::utc(2100, 3, 1), 2.0 / 365},
      {DateTime::utc(1899, 12, 31), DateTime::utc(1901, 1, 1), 1.0 / 365 + 1 + 1.0 / 365},
      {DateTime::utc(1999, 12, 31), DateTime::utc(2001, 1, 1), 1.0 / 365 + 1 + 1.0 / 365},
      // July 1 to December 31 is 184 days, January 1 to June 30 of a common year 181.
      {DateTime::utc(2099, 7, 1), DateTime::utc(2101, 6, 30), 184.0 / 365 + 1 + 181.0 / 365},
      // Year 0 and -400 are leap years, -100 and -1 common ones.
      {DateTime::utc(-100, 2, 28), DateTime::utc(-100, 3, 1), 2.0 / 365},
      {DateTime::utc(-400, 2, 28), DateTime::utc(-400, 3, 1), 3.0 / 366},
      {DateTime::utc(0, 2, 28), DateTime::utc(0, 3, 1), 3.0 / 366},
      {DateTime::utc(-1, 12, 31), DateTime::utc(1, 1, 1), 1.0 / 365 + 1 + 1.0 / 365},
      // 799 whole years between the leap years 1600 and 2400 (January 1 to June 30 is 182 days).
      {DateTime::utc(1600, 7, 1), DateTime::utc(2400, 6, 30), 184.0 / 366 + 799 + 182.0 / 366},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(yearFractionActualActual(c.start, c.end), c.expected)
        << c.start.toIso8601String() << " to " << c.end.toIso8601String();
  }
}

// The first year's share, then 1 for each whole year, then the last year's share, added one at a
// time: each addition rounds.
double summedYearByYear(double firstYearShare, int64_t wholeYears, double lastYearShare) {
  double sum = 0.0;
  sum += firstYearShare;
  for (int64_t i = 0; i < wholeYears; ++i) sum += 1;
  return sum + lastYearShare;
}

// Over long spans the year-by-year sum can end in another last bit than adding the whole years at
// once; the fraction is the year-by-year sum.
TEST(YearFractionTest, IsTheYearByYearSumToTheLastBit) {
  struct Case {
    DateTime start, end;
    double firstYearShare;
    int64_t wholeYears;
    double lastYearShare;
  };
  const Case cases[] = {
      {DateTime::utc(2025, 12, 30), DateTime::utc(2425, 1, 1), 2.0 / 365, 399, 1.0 / 365},
      {DateTime::utc(1899, 12, 31), DateTime::utc(2100, 1, 1), 1.0 / 365, 200, 1.0 / 365},
      {DateTime::utc(-2001, 12, 29), DateTime::utc(1, 1, 1), 3.0 / 365, 2001, 1.0 / 365},
      {DateTime::utc(-401, 12, 30), DateTime::utc(-101, 1, 1), 2.0 / 365, 299, 1.0 / 365},
      // From the first representable day: April 20 to December 31 is 256 days.
      {DateTime::utc(-271821, 4, 20), DateTime::utc(2026, 6, 30), 256.0 / 365, 273846, 181.0 / 365},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(yearFractionActualActual(c.start, c.end),
              summedYearByYear(c.firstYearShare, c.wholeYears, c.lastYearShare))
        << c.start.toIso8601String() << " to " << c.end.toIso8601String();
  }
  // Cases where adding the whole years at once gives another double.
  EXPECT_NE(summedYearByYear(2.0 / 365, 399, 1.0 / 365), 2.0 / 365 + 399 + 1.0 / 365);
  EXPECT_NE(summedYearByYear(3.0 / 365, 2001, 1.0 / 365), 3.0 / 365 + 2001 + 1.0 / 365);
}

TEST(YearFractionTest, DaysInYear) {
  EXPECT_EQ(daysInYear(2000), 366);
  EXPECT_EQ(daysInYear(2024), 366);
  EXPECT_EQ(daysInYear(1900), 365);
  EXPECT_EQ(daysInYear(2025), 365);
  EXPECT_EQ(daysInYear(2100), 365);
  EXPECT_EQ(daysInYear(0), 366);
  EXPECT_EQ(daysInYear(-4), 366);
  EXPECT_EQ(daysInYear(-100), 365);
  EXPECT_EQ(daysInYear(-400), 366);
}

}  // namespace
}  // namespace kestrova::engine
