/*
 * Pins the JSON form of the cash range policy, its reading rules and the conditions under which it
 * acts. Writing is compared as dumped text, so key order and number form count too. Reading is
 * tested for defaults on absent and null values and for the exception type each kind of bad value
 * raises. A table of small policies at the end covers isActive and investsSurplus.
 */
#include "engine/plan/cash_management_policy.h"

#include <gtest/gtest.h>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

TEST(CashManagementPolicyTest, DefaultPolicyWritesOnlyTheAlwaysPresentKeys) {
  // The empty account list is still written as [], whereas unset optional fields have no key.
  EXPECT_EQ(CashRangePolicy{}.toJson().dump(),
            R"({"type":"cashRange","shortfallAction":"retainIncome","surplusAction":"doNothing",)"
            R"("isInflationAdjusted":false,"sellAccountIds":[],"strictMinimum":false})");
}

TEST(CashManagementPolicyTest, FullPolicyWritesEveryKeyInOrderAndReadsBack) {
  CashRangePolicy policy;
  policy.minimum = 10000.0;
  // A fractional limit next to a whole one shows both number forms: 20000.5 and 10000.0.
  policy.maximum = 20000.5;
  policy.shortfallAction = CashShortfallAction::sellInvestments;
  policy.surplusAction = CashSurplusAction::invest;
  policy.isInflationAdjusted = true;
  policy.inflationBaseDate = DateTime::utc(2026, 1, 1);
  policy.sellAccountIds = {"brokerage", "ira"};
  policy.cashEntityId = "checking";
  policy.investmentAccountId = "brokerage";
  policy.strictMinimum = true;

  const Json json = policy.toJson();
  EXPECT_EQ(json.dump(),
            R"({"type":"cashRange","minimum":10000.0,"maximum":20000.5,"shortfallAction":"sellInvestments",)"
            R"("surplusAction":"invest","isInflationAdjusted":true,"inflationBaseDate":"2026-01-01T00:00:00.000Z",)"
            R"("sellAccountIds":["brokerage","ira"],"cashEntityId":"checking","investmentAccountId":"brokerage",)"
            R"("strictMinimum":true})");
  // The policy type has no equality operator, so the round trip is judged by writing the read
  // policy again and comparing the JSON.
  EXPECT_EQ(CashRangePolicy::fromJson(json).toJson(), json);
}

TEST(CashManagementPolicyTest, ReadingFillsDefaultsForAbsentAndNullValues) {
  // The integer 5 is accepted as a number and becomes 5.0. Null is used for a limit, an action and
  // a list, since each goes through a different reader.
  const CashRangePolicy policy = CashRangePolicy::fromJson(
      {{"minimum", 5}, {"maximum", nullptr}, {"surplusAction", nullptr}, {"sellAccountIds", nullptr}});
  EXPECT_EQ(policy.minimum, 5.0);
  EXPECT_FALSE(policy.maximum);
  EXPECT_EQ(policy.shortfallAction, CashShortfallAction::retainIncome);
  EXPECT_EQ(policy.surplusAction, CashSurplusAction::doNothing);
  EXPECT_FALSE(policy.isInflationAdjusted);
  EXPECT_FALSE(policy.inflationBaseDate);
  EXPECT_TRUE(policy.sellAccountIds.empty());
  EXPECT_FALSE(policy.cashEntityId);
  EXPECT_FALSE(policy.strictMinimum);
}

TEST(CashManagementPolicyTest, ReadingIsStrict) {
  // Text of the right kind but with an unknown name raises ArgumentError, while a value of the
  // wrong kind raises TypeError. Names are case-sensitive, hence "Invest" fails.
  EXPECT_THROW(CashRangePolicy::fromJson({{"shortfallAction", "sell"}}), ArgumentError);
  EXPECT_THROW(CashRangePolicy::fromJson({{"surplusAction", "Invest"}}), ArgumentError);
  // Numbers in text form are not converted.
  EXPECT_THROW(CashRangePolicy::fromJson({{"minimum", "100"}}), TypeError);
  EXPECT_THROW(CashRangePolicy::fromJson({{"shortfallAction", 1}}), TypeError);
  EXPECT_THROW(CashRangePolicy::fromJson({{"strictMinimum", "yes"}}), TypeError);
  EXPECT_THROW(CashRangePolicy::fromJson({{"sellAccountIds", "a"}}), TypeError);
  // The first element is fine, yet the 7 after it rejects the list.
  EXPECT_THROW(CashRangePolicy::fromJson({{"sellAccountIds", {"a", 7}}}), TypeError);
  // Epoch milliseconds, the form auto investments use for their dates, are refused here because
  // this field must be text.
  EXPECT_THROW(CashRangePolicy::fromJson({{"inflationBaseDate", 1767225600000}}), TypeError);
  EXPECT_THROW(CashRangePolicy::fromJson({{"inflationBaseDate", "1 Jan 2026"}}), FormatError);
}

TEST(CashManagementPolicyTest, InflationBaseDateReadsDateOnlyText) {
  const CashRangePolicy policy = CashRangePolicy::fromJson({{"inflationBaseDate", "2026-01-01T00:00:00.000Z"}});
  EXPECT_EQ(policy.inflationBaseDate, DateTime::utc(2026, 1, 1));
  // Without a zone the text means local midnight, so it is the same instant as the UTC form above
  // only where local time equals UTC.
  EXPECT_EQ(CashRangePolicy::fromJson({{"inflationBaseDate", "2026-01-01"}}).inflationBaseDate,
            DateTime::local(2026, 1, 1));
}

TEST(CashManagementPolicyTest, TextForms) {
  // The text form puts the enum's type name before the value, unlike the bare name used in JSON.
  EXPECT_EQ(textForm(CashShortfallAction::sellInvestments), "CashShortfallAction.sellInvestments");
  EXPECT_EQ(textForm(CashSurplusAction::invest), "CashSurplusAction.invest");
}

}  // namespace
}  // namespace kestrova::engine

namespace kestrova::engine {
namespace {

TEST(CashManagementPolicyTest, ActiveOnlyWhenALimitHasAnAction) {
  // Each row gives a policy with the expected isActive and investsSurplus. A lone minimum is
  // active because its action defaults to retainIncome, a lone maximum is not because its action
  // defaults to doNothing, and an action without its limit has no effect.
  struct Case {
    CashRangePolicy policy;
    bool active;
    bool investsSurplus;
  };
  const Case cases[] = {
      {CashRangePolicy{}, false, false},
      {CashRangePolicy{.minimum = 100.0}, true, false},  // retain income by default
      {CashRangePolicy{.minimum = 100.0, .shortfallAction = CashShortfallAction::doNothing}, false, false},
      {CashRangePolicy{.maximum = 100.0}, false, false},
      {CashRangePolicy{.maximum = 100.0, .surplusAction = CashSurplusAction::invest}, true, true},
      {CashRangePolicy{.surplusAction = CashSurplusAction::invest}, false, false},
  };
  for (const auto& c : cases) {
    // The policy's JSON is printed on failure to show which row broke.
    EXPECT_EQ(c.policy.isActive(), c.active) << c.policy.toJson().dump();
    EXPECT_EQ(c.policy.investsSurplus(), c.investsSurplus) << c.policy.toJson().dump();
  }
}

}  // namespace
}  // namespace kestrova::engine
