#include "engine/plan/year_fraction.h"

#include <gtest/gtest.h>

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

TEST(YearFractionTest, DaysInYear) {
  EXPECT_EQ(daysInYear(2000), 366);
  EXPECT_EQ(daysInYear(2024), 366);
  EXPECT_EQ(daysInYear(1900), 365);
  EXPECT_EQ(daysInYear(2025), 365);
}

}  // namespace
}  // namespace kestrova::engine
