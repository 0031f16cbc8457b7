#include "engine/runner/state/remembered_year.h"

#include <gtest/gtest.h>

namespace kestrova::engine {
namespace {

TEST(RememberedYearTest, TheRememberedYearAnswersOnlyForItsOwnInstants) {
  // In this order on one value, so that each instant follows one whose year is remembered:
  // the last microsecond of a year, the first of the next, back across both ends, and a local
  // instant, which is read in its own zone.
  struct Case {
    DateTime instant;
    int64_t year;
  };
  const Case cases[] = {
      {DateTime::utc(2025, 6, 15), 2025},
      {DateTime::utc(2025, 12, 31, 23, 59, 59, 999, 999), 2025},
      {DateTime::utc(2026, 1, 1), 2026},
      {DateTime::utc(2025, 1, 1), 2025},
      {DateTime::utc(2024, 12, 31, 23, 59, 59, 999, 999), 2024},
      {DateTime::utc(1969, 12, 31, 23, 59), 1969},
      {DateTime::utc(1970, 1, 1), 1970},
      // West of Greenwich this local hour is already in the remembered UTC year 2026.
      {DateTime::utc(2026, 1, 1, 12), 2026},
      {DateTime::local(2025, 12, 31, 23), 2025},
  };
  RememberedYear remembered;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.instant.toIso8601String());
    EXPECT_EQ(remembered.yearOf(c.instant), c.year);
    EXPECT_EQ(remembered.yearOf(c.instant), c.year);
  }
}

}  // namespace
}  // namespace kestrova::engine
