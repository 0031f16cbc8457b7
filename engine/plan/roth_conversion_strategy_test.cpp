/*
 * Checks the year window, the schedule lookup and the JSON text of the conversion strategies. The
 * window is tested through the scheduled kind alone, because isActiveInYear belongs to the base
 * class and reads nothing of the kind. The JSON cases compare whole dumped strings, so they fix
 * key order and number format as well as values.
 */
#include "engine/plan/roth_conversion_strategy.h"

#include <gtest/gtest.h>

namespace kestrova::engine {
namespace {

// Parameters with only the fields that the window check reads, plus an id; the rest keep their
// defaults.
RothConversionParams years(std::optional<int64_t> start, std::optional<int64_t> end, bool disabled = false) {
  return {.strategyId = "r1", .startYear = start, .endYear = end, .disabled = disabled};
}

TEST(RothConversionStrategyTest, IsActiveInYear) {
  // The empty schedule does not matter here: a strategy can be active in a year for which it has
  // no amount.
  const ScheduledRothConversion from2030(years(2030, std::nullopt), {});
  EXPECT_FALSE(from2030.isActiveInYear(2029));
  EXPECT_TRUE(from2030.isActiveInYear(2030));
  EXPECT_TRUE(from2030.isActiveInYear(2099));

  const ScheduledRothConversion window(years(2030, 2032), {});
  EXPECT_TRUE(window.isActiveInYear(2032));
  EXPECT_FALSE(window.isActiveInYear(2033));

  // The years tried below lie before, between, on and after the crossed bounds 2030 and 2028, so
  // reading them in either order would show up as a failure.
  const ScheduledRothConversion crossed(years(2030, 2028), {});
  const ScheduledRothConversion disabled(years(std::nullopt, std::nullopt, true), {});
  const ScheduledRothConversion always(years(std::nullopt, std::nullopt), {});
  for (const int64_t year : {2027, 2028, 2029, 2030, 2031}) {
    EXPECT_FALSE(crossed.isActiveInYear(year)) << year;
    EXPECT_FALSE(disabled.isActiveInYear(year)) << year;
    EXPECT_TRUE(always.isActiveInYear(year)) << year;
  }
}

TEST(RothConversionStrategyTest, ScheduleGivesTheFirstAmountOfTheYear) {
  // The year 2030 appears twice, apart from each other, so the result 1000 shows that the later 7
  // neither replaces it nor is added to it.
  const ScheduledRothConversion strategy(years(std::nullopt, std::nullopt), {{2030, 1000}, {2031, 5}, {2030, 7}});
  EXPECT_EQ(strategy.amountForYear(2030), 1000.0);
  EXPECT_EQ(strategy.amountForYear(2032), std::nullopt);
}

TEST(RothConversionStrategyTest, JsonOfEachKind) {
  RothConversionParams params{.strategyId = "r1",
                              .name = "Bridge years",
                              .sourceAccountIds = {"ira", "401k"},
                              .destinationAccountId = "roth",
                              .startYear = 2030,
                              .endYear = 2035,
                              .inflationAdjusted = true};
  // The amount is stored as a double, so 10000 is dumped as 10000.0, while the years stay
  // integers.
  EXPECT_EQ(ScheduledRothConversion(params, {{2030, 10000}}).toJson().dump(),
            R"({"id":"r1","name":"Bridge years","strategy":"scheduled","sourceAccountIds":["ira","401k"],)"
            R"("destinationAccountId":"roth","inflationAdjusted":true,"disabled":false,"startYear":2030,)"
            R"("endYear":2035,"schedule":[{"year":2030,"amount":10000.0}]})");

  // Without years set, startYear and endYear must be missing from the text, whereas the empty
  // lists and strings are still written.
  const RothConversionParams bare{.strategyId = "r2", .name = "r2"};
  EXPECT_EQ(ScheduledRothConversion(bare, {}).toJson().dump(),
            R"({"id":"r2","name":"r2","strategy":"scheduled","sourceAccountIds":[],"destinationAccountId":"",)"
            R"("inflationAdjusted":false,"disabled":false,"schedule":[]})");
  EXPECT_EQ(FillBracketRothConversion(bare, 0.22, 50000.0).toJson().dump(),
            R"({"id":"r2","name":"r2","strategy":"fillBracket","sourceAccountIds":[],"destinationAccountId":"",)"
            R"("inflationAdjusted":false,"disabled":false,"targetTopRate":0.22,"maxAnnualConversion":50000.0})");
  // The cap is left to its default, so no maxAnnualConversion key may follow the rate.
  EXPECT_EQ(EffectiveRateRothConversion(bare, 0.15).toJson().dump(),
            R"({"id":"r2","name":"r2","strategy":"effectiveRate","sourceAccountIds":[],"destinationAccountId":"",)"
            R"("inflationAdjusted":false,"disabled":false,"targetEffectiveRate":0.15})");
}

}  // namespace
}  // namespace kestrova::engine
