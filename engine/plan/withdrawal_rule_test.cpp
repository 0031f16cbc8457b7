/*
 * Tests the JSON of withdrawal rules and strategies, and the text names of two enums used with
 * them. The JSON is compared as dumped text, so the order of the keys counts as much as their
 * values.
 */
#include "engine/plan/withdrawal_rule.h"

#include <gtest/gtest.h>

#include "engine/plan/early_retirement_withdrawal_mode.h"

namespace kestrova::engine {
namespace {

TEST(WithdrawalRuleTest, DefaultRuleWritesEveryPlainKeyInOrderAndNoStrategy) {
  // An unset strategy leaves its key out altogether, while the empty cash list is still written as
  // [].
  EXPECT_EQ(WithdrawalRule{}.toJson().dump(),
            R"({"preferredCashEntityIds":[],"allowUseAllCashProportionally":true,)"
            R"("allowSellNonCashIfInsufficient":true,"nonCashSellOrder":["cash","stock","bond"]})");
}

TEST(WithdrawalRuleTest, StrategyComesFirstInTheKindsOwnForm) {
  // Both flags, the cash list and the sell order differ from their defaults, so a key written from
  // a default instead of the rule would show up here.
  WithdrawalRule rule{.withdrawStrategy = ByTaxBucketWithdrawStrategy{},
                      .preferredCashEntityIds = {"c1", "c2"},
                      .allowUseAllCashProportionally = false,
                      .allowSellNonCashIfInsufficient = false,
                      .nonCashSellOrder = {EntityType::bond, EntityType::capitalGain}};
  EXPECT_EQ(rule.toJson().dump(),
            R"({"withdrawStrategy":{"type":"byTaxBucket","bucketOrder":["cash","taxable","taxDeferred","taxFree"]},)"
            R"("preferredCashEntityIds":["c1","c2"],"allowUseAllCashProportionally":false,)"
            R"("allowSellNonCashIfInsufficient":false,"nonCashSellOrder":["bond","capitalGain"]})");

  // Assigning the other kind replaces the bucket strategy held before, and the type key follows.
  rule.withdrawStrategy = ByAccountOrderWithdrawStrategy{{"ira", "brokerage"}};
  EXPECT_EQ(rule.toJson()["withdrawStrategy"].dump(), R"({"type":"byAccountOrder","orderedIds":["ira","brokerage"]})");
  // The strategy converts to the variant that the free toJson takes. An empty id list is written,
  // not left out.
  EXPECT_EQ(toJson(ByAccountOrderWithdrawStrategy{}).dump(), R"({"type":"byAccountOrder","orderedIds":[]})");
}

TEST(WithdrawalRuleTest, EnumNamesAndTextForms) {
  EXPECT_EQ(textForm(WithdrawalAccountBucket::taxDeferred), "WithdrawalAccountBucket.taxDeferred");
  EXPECT_EQ(textForm(EarlyRetirementWithdrawalMode::preTaxWithPenalty),
            "EarlyRetirementWithdrawalMode.preTaxWithPenalty");
  EXPECT_EQ(parseWithdrawalAccountBucket("taxFree"), WithdrawalAccountBucket::taxFree);
  // A wrong capital is enough to make either parser return nullopt.
  EXPECT_EQ(parseWithdrawalAccountBucket("TaxFree"), std::nullopt);
  EXPECT_EQ(parseEarlyRetirementWithdrawalMode("penaltyFree"), EarlyRetirementWithdrawalMode::penaltyFree);
  EXPECT_EQ(parseEarlyRetirementWithdrawalMode("PenaltyFree"), std::nullopt);
}

}  // namespace
}  // namespace kestrova::engine
