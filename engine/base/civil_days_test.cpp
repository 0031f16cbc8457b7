#include "engine/base/civil_days.h"

#include <cstdint>

#include <gtest/gtest.h>

namespace kestrova::engine::civil {
namespace {

TEST(CivilDaysTest, FloorDivisionRoundsTowardsThePastEitherSideOfZero) {
  constexpr int64_t microsecondsPerDay = 86'400'000'000;
  struct Case {
    int64_t value, divisor, quotient;
  };
  const Case cases[] = {
      {0, 400, 0},
      {1, 400, 0},
      {399, 400, 0},
      {400, 400, 1},
      {401, 400, 1},
      {800, 400, 2},
      {-1, 400, -1},
      {-399, 400, -1},
      {-400, 400, -1},
      {-401, 400, -2},
      {-800, 400, -2},
      {7, 1, 7},
      {-7, 1, -7},
      {microsecondsPerDay - 1, microsecondsPerDay, 0},
      {microsecondsPerDay, microsecondsPerDay, 1},
      {-1, microsecondsPerDay, -1},
      {-microsecondsPerDay, microsecondsPerDay, -1},
      {-microsecondsPerDay - 1, microsecondsPerDay, -2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(floorDivPositive(c.value, c.divisor), c.quotient) << c.value << " / " << c.divisor;
  }
}

// A 400-year era of 146097 days starts on 0000-03-01 (day -719468) and on 2000-03-01 (day 11017).
TEST(CivilDaysTest, DaysAndDatesAgreeEitherSideOfAnEraStart) {
  struct Case {
    int64_t days, year, month, day;
  };
  const Case cases[] = {
      {-719469, 0, 2, 29}, {-719468, 0, 3, 1},   {-1, 1969, 12, 31},
      {0, 1970, 1, 1},     {11016, 2000, 2, 29}, {11017, 2000, 3, 1},
  };
  for (const auto& c : cases) {
    const Date date = dateFromDays(c.days);
    EXPECT_EQ(date.year, c.year) << c.days;
    EXPECT_EQ(date.month, c.month) << c.days;
    EXPECT_EQ(date.day, c.day) << c.days;
    EXPECT_EQ(daysFromDate(c.year, c.month, c.day), c.days) << c.year << "-" << c.month << "-" << c.day;
  }
}

}  // namespace
}  // namespace kestrova::engine::civil
