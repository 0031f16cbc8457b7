/*
 * Checks the end of a period for each time unit, the kind of date it returns, and the chaining of
 * periods through next(). The cases gather around month and year ends and fractional spans, where
 * the arithmetic is least obvious.
 */
#include "engine/plan/period.h"

#include <gtest/gtest.h>

namespace kestrova::engine {
namespace {

TEST(PeriodTest, CalculateEndLandsOnMidnightOfTheNextBoundary) {
  struct Case {
    DateTime start;
    TimeSpan span;
    DateTime end;
  };
  // Twelve months from March give t = 15, so one year on and month 3. Zero months from December
  // give t = 12, remainder 0, and so December 1 of the same year. Fractions are dropped after the
  // addition: 31 + 1.9 days is day 32, and half a month from May stays in May.
  const Case cases[] = {
      {DateTime::utc(2026, 12, 15, 13, 5), TimeSpan::month(), DateTime::utc(2027, 1, 1)},
      {DateTime::utc(2026, 11, 30), TimeSpan::month(), DateTime::utc(2026, 12, 1)},
      {DateTime::utc(2026, 1, 31, 23, 59), {TimeUnit::day, 1}, DateTime::utc(2026, 2, 1)},
      {DateTime::utc(2026, 1, 31), {TimeUnit::day, 1.9}, DateTime::utc(2026, 2, 1)},
      {DateTime::utc(2026, 12, 31), TimeSpan::quarter(), DateTime::utc(2027, 1, 1)},
      {DateTime::utc(2026, 2, 10), TimeSpan::quarter(), DateTime::utc(2026, 4, 1)},
      {DateTime::utc(2026, 3, 3), {TimeUnit::month, 12}, DateTime::utc(2027, 3, 1)},
      {DateTime::utc(2026, 3, 3), TimeSpan::year(), DateTime::utc(2027, 1, 1)},
      {DateTime::utc(2026, 1, 15), TimeSpan::month(), DateTime::utc(2026, 2, 1)},
      {DateTime::utc(2026, 12, 15), {TimeUnit::month, 0}, DateTime::utc(2026, 12, 1)},
      {DateTime::utc(2026, 5, 15), {TimeUnit::month, 0.5}, DateTime::utc(2026, 5, 1)},
      {DateTime::utc(2026, 5, 15), {TimeUnit::year, 2.7}, DateTime::utc(2028, 1, 1)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Period::calculateEnd(c.start, c.span), c.end) << c.start.toIso8601String() << " + " << c.span.toString();
  }
}

TEST(PeriodTest, CalculateEndKeepsTheKindOfItsInput) {
  // The local start crosses a year end, so the carry is checked for this kind as well.
  const auto end = Period::calculateEnd(DateTime::local(2026, 12, 15, 10), TimeSpan::month());
  EXPECT_EQ(end, DateTime::local(2027, 1, 1));
}

TEST(PeriodTest, NextStartsAtTheEnd) {
  // The first period ends on January 1, 2027, which must be the start of the next one; its own end
  // is then a further year on.
  const Period period(DateTime::utc(2026, 1, 1), TimeSpan::year());
  const Period next = period.next();
  EXPECT_EQ(next.start, DateTime::utc(2027, 1, 1));
  EXPECT_EQ(next.end, DateTime::utc(2028, 1, 1));
  EXPECT_EQ(next.toJson().dump(), R"({"start":"2027-01-01T00:00:00.000Z","end":"2028-01-01T00:00:00.000Z",)"
                                  R"("timeSpan":{"unit":"year","numOfUnits":1.0}})");
}

}  // namespace
}  // namespace kestrova::engine
