/*
 * Compares whole user sentences for failed projections, stopped runs and refused cash policies, so
 * a change of wording in the code must be made here as well. The tests on failure texts hold an
 * InZone for their duration, because the day of a shortfall depends on the process's time zone.
 * The stopped runs are built directly with chosen dates and details, without running a projection.
 */
#include "app/shaping/projection_messages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace kestrova::app {
namespace {

using engine::DateTime;
using engine::Json;

// Expected wherever no known cause is found in the text; several cases share it.
constexpr const char* apology = "The projection could not be completed. Please try again.";
// Shared by the "unknown userId" and the "unknown user" forms, which must give the same sentence.
constexpr const char* memberText =
    "This plan refers to a household member who is no longer available. Update the household in Settings, or review "
    "the plan's milestones, Social Security, and retirement-linked dates.";

// Runs under the zone `zone` (POSIX form), then back under the one before.
class InZone {
 public:
  // The old value is copied into a string before setenv, since changing the environment may
  // invalidate the pointer getenv returned.
  explicit InZone(const char* zone) : before_(std::getenv("TZ") ? std::getenv("TZ") : "") {
    setenv("TZ", zone, 1);
    // Makes the C library take up the new TZ at once; localtime_r, unlike localtime, is not
    // required to look at it again. The zone belongs to the whole process, so no other thread
    // should be working with local times meanwhile.
    tzset();
  }
  ~InZone() {
    setenv("TZ", before_.c_str(), 1);
    tzset();
  }
  // A copy would have its own destructor and would put the old zone back while the first guard is
  // still in use.
  InZone(const InZone&) = delete;
  InZone& operator=(const InZone&) = delete;

 private:
  std::string before_;
};

// Each case pins one branch or edge. 02:00 at +05:00 is 21:00 UTC of the day before, hence
// 2041-02-28. "1e" and "--" fit the shortfall pattern but are no numbers, so they read "unknown",
// and "soon" becomes "this point". Where a member reference and a shortfall share one text, the
// member wins. The name of 100,000 characters exceeds the 200 the patterns allow, so nothing
// matches and the apology is given.
TEST(ProjectionMessagesTest, AFailureIsWordedByWhatTheEngineSaid) {
  // Fixes the zone so that the expected days do not depend on the machine that runs the test.
  const InZone utc("UTC0");
  const struct {
    std::string errorText;
    std::string expected;
  } cases[] = {
      {"Insufficient funds to cover expense withdrawal. requested=12500.5 funded=10000 remaining=2500.5 "
       "eventTime=2041-03-01T00:00:00.000Z strategy=ordered",
       "The plan runs out of funds on 2041-03-01. Requested: $12,500.50. Available funding: $10,000.00. "
       "Still needed: $2,500.50."},
      // The event's day on the user's clock, whatever zone the text was written in.
      {"Run failed: Insufficient funds to cover tax payment. requested=1e3 funded=0 remaining=1000 "
       "eventTime=2041-03-01T02:00:00+05:00",
       "The plan runs out of funds on 2041-02-28. Requested: $1,000.00. Available funding: $0.00. "
       "Still needed: $1,000.00."},
      {"Insufficient funds to cover expense withdrawal. requested=10 funded=1e remaining=-- eventTime=soon",
       "The plan runs out of funds on this point. Requested: $10.00. Available funding: unknown. Still needed: "
       "unknown."},
      {R"(Milestone references unknown userId "u-9". Insufficient funds to cover expense withdrawal. requested=1 )"
       "funded=0 remaining=1 eventTime=2041-03-01T00:00:00.000Z",
       memberText},
      {R"(Social Security benefit references unknown user "spouse")", memberText},
      {R"(Milestone references unknown user "")", apology},
      {"Insufficient funds to cover rent. requested=1 funded=0 remaining=1 eventTime=2041-03-01T00:00:00.000Z",
       apology},
      {"Run failed: Value out of integer range: 3.038e+21",
       "The plan's amounts grow too large to project. Lower its growth, return, appreciation or inflation rates, or "
       "its amounts."},
      {"Projection figures are too large in 2031: the net worth is Infinity.",
       "The plan's amounts grow too large to project. Lower its growth, return, appreciation or inflation rates, or "
       "its amounts."},
      {"income \"Job\" (i).endDate resolves to 2040-04-01, outside the plan window 2026-01-01 through 2040-03-01.",
       "The income \"Job\" would start or end on 2040-04-01, outside the plan's dates. Change its dates, or the "
       "milestone they follow."},
      {"Run failed: auto-investment \"Brokerage (monthly)\" (a1).startDate resolves to 2020-01-01, outside the plan "
       "window 2026-01-01 through 2060-12-31.",
       "The auto-investment \"Brokerage (monthly)\" would start or end on 2020-01-01, outside the plan's dates. Change "
       "its dates, or the milestone they follow."},
      {"expense \"Rent\" (e1) resolves to start 2050-01-01 at or after end 2045-06-30.",
       "The expense \"Rent\" would not end after it starts. Change its dates, or the milestones they follow."},
      {"Plan \"p1\" has more than 5000 incomes and expenses to project.",
       "This plan has more than 5000 incomes and expenses, more than a projection takes. Delete some of them."},
      {"Payment 5.0 does not amortize balance 1000.0 at annual rate 0.06",
       "An asset's loan payment does not cover its interest. Raise the payment or lower the interest rate."},
      // A name past what a plan may hold is not searched for: the general text stands.
      {"income \"" + std::string(100'000, 'n') +
           "\" (i).endDate resolves to 2040-04-01, outside the plan window "
           "2026-01-01 through 2040-03-01.",
       apology},
      {"DateTime is outside valid range", apology},
      {"", apology},
  };
  for (const auto& c : cases) {
    // Prints the input with a failure, since the cases share one loop and one EXPECT line.
    SCOPED_TRACE(c.errorText);
    EXPECT_EQ(projectionFailureMessage(c.errorText), c.expected);
  }
}

// West of UTC the shortfall's instant falls on the day before: 2041-03-01T00:00Z is
// 2041-02-28T19:00 five hours west, and 2041-03-01T04:59Z is still 23:59 on the 28th there.
TEST(ProjectionMessagesTest, AShortfallIsDatedOnTheUsersClock) {
  // In the POSIX form a positive offset lies west of Greenwich, so "XXX5" is five hours behind
  // UTC, and without a second zone name it has no daylight saving time.
  const InZone west("XXX5");
  EXPECT_EQ(projectionFailureMessage("Insufficient funds to cover expense withdrawal. requested=12500.5 funded=10000 "
                                     "remaining=2500.5 eventTime=2041-03-01T00:00:00.000Z"),
            "The plan runs out of funds on 2041-02-28. Requested: $12,500.50. Available funding: $10,000.00. "
            "Still needed: $2,500.50.");
  // The last second of the 28th on the local clock, 23:59:59.
  EXPECT_EQ(projectionFailureMessage("Insufficient funds to cover tax payment. requested=1 funded=0 remaining=1 "
                                     "eventTime=2041-03-01T04:59:59Z"),
            "The plan runs out of funds on 2041-02-28. Requested: $1.00. Available funding: $0.00. "
            "Still needed: $1.00.");
  // One second later it is 00:00:00 on 1 March locally. Together with the case before, this pins
  // the change of day to the second.
  EXPECT_EQ(projectionFailureMessage("Insufficient funds to cover tax payment. requested=1 funded=0 remaining=1 "
                                     "eventTime=2041-03-01T05:00:00Z"),
            "The plan runs out of funds on 2041-03-01. Requested: $1.00. Available funding: $0.00. "
            "Still needed: $1.00.");
}

// Goes from nothing known to everything known, then to a mixture, so both the short and the long
// sentence are covered, with and without a day.
TEST(ProjectionMessagesTest, AStoppedRunNamesItsDayAndWhatIsKnownOfTheShortfall) {
  const auto stopped = [](std::optional<DateTime> at, std::optional<Json> details) {
    engine::PlanProjectionRun run{.baseSnapshot = engine::FinancialSnapshot{.date = DateTime::utc(2026)},
                                  .startDate = DateTime::utc(2026, 1, 1),
                                  .endDate = DateTime::utc(2060, 12, 31),
                                  .runDate = DateTime::utc(2026, 1, 1)};
    // Set to make the run a plausible one; projectionStoppedMessage reads only stoppedAt and
    // stopDetails.
    run.status = engine::PlanProjectionStatus::outOfFunds;
    run.stoppedAt = at;
    run.stopDetails = std::move(details);
    return projectionStoppedMessage(run);
  };
  EXPECT_EQ(stopped(std::nullopt, std::nullopt), "The plan runs out of funds on this point.");
  // An empty details object reads the same as absent details: no amounts, so the short sentence.
  EXPECT_EQ(stopped(DateTime::utc(2041, 3, 1), Json::object()), "The plan runs out of funds on 2041-03-01.");
  // Integers and fractions are mixed here on purpose: 10000 and 12500.5 must both count as
  // numbers.
  EXPECT_EQ(stopped(DateTime::utc(2041, 3, 1), Json{{"requested", 12500.5}, {"funded", 10000}, {"remaining", 2500.5}}),
            "The plan runs out of funds on 2041-03-01. Requested: $12,500.50. Available funding: $10,000.00. "
            "Still needed: $2,500.50.");
  // "n/a" is present but not a number and "remaining" is absent; both must come out as "unknown"
  // next to the known $99.00.
  EXPECT_EQ(stopped(std::nullopt, Json{{"requested", 99}, {"funded", "n/a"}}),
            "The plan runs out of funds on this point. Requested: $99.00. Available funding: unknown. "
            "Still needed: unknown.");
}

// The last two cases must give none. One is a known message with a full stop added, which shows
// that the comparison takes the whole text and not just its beginning.
TEST(ProjectionMessagesTest, OnlyTheKnownCashPolicyMessagesAreReworded) {
  const struct {
    const char* engineMessage;
    std::optional<std::string> expected;
  } cases[] = {
      {"Cash boundaries must be finite and nonnegative", "Cash boundaries must be finite and nonnegative."},
      {"Cash policy sale accounts must be nonempty and unique", "Select each sale account only once."},
      {"Cash minimum must not exceed maximum", "Cash minimum must not exceed maximum."},
      {"Cash restoration requires sale accounts and a cash destination",
       "Select sale accounts and a cash destination to restore cash."},
      {"Cash surplus investment requires source and destination",
       "Select source and destination accounts to invest surplus cash."},
      {"Cash minimum must not exceed maximum.", std::nullopt},
      {"Insufficient funds", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(cashPolicyValidationMessage(c.engineMessage), c.expected) << c.engineMessage;
}

}  // namespace
}  // namespace kestrova::app
