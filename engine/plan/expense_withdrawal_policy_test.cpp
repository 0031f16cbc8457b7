/*
 * Checks which rule a policy gives for an expense type and the exact JSON it writes. Comparing
 * dumped text, not parsed values, makes key order and number format part of what is checked. The
 * two helpers supply the untouched default rule as text and one rule that differs from it, so a
 * mix-up between the default and a per-expense rule shows.
 */
#include "engine/plan/expense_withdrawal_policy.h"

#include <gtest/gtest.h>

namespace kestrova::engine {
namespace {

// The default rule as written when no strategy is set: the withdrawStrategy key is left out, not
// null.
const char* const defaultRuleJson =
    R"({"preferredCashEntityIds":[],"allowUseAllCashProportionally":true,)"
    R"("allowSellNonCashIfInsufficient":true,"nonCashSellOrder":["cash","stock","bond"]})";

WithdrawalRule rentRule() {
  // Fields not named here keep the defaults of WithdrawalRule, so selling non-cash stays allowed.
  return {.preferredCashEntityIds = {"rent-cash"}, .allowUseAllCashProportionally = false};
}

TEST(ExpenseWithdrawalPolicyTest, RuleForPrefersThePerExpenseRule) {
  ExpenseWithdrawalPolicy policy;
  // Every default-rule field but allowUseAllCashProportionally is moved off its default, so the
  // text below shows that the values come from the policy.
  policy.withdrawStrategy = ByAccountOrderWithdrawStrategy{{"ira"}};
  policy.preferredCashEntityIds = {"c1"};
  policy.allowSellNonCashIfInsufficient = false;
  policy.nonCashSellOrder = {EntityType::bond};
  policy.perExpenseRules.insertOrAssign(ExpenseType::rent, rentRule());

  EXPECT_EQ(policy.ruleFor(ExpenseType::rent).toJson(), rentRule().toJson());
  const WithdrawalRule general = policy.ruleFor(ExpenseType::travel);
  EXPECT_EQ(
      general.toJson().dump(),
      R"({"withdrawStrategy":{"type":"byAccountOrder","orderedIds":["ira"]},"preferredCashEntityIds":["c1"],)"
      R"("allowUseAllCashProportionally":true,"allowSellNonCashIfInsufficient":false,"nonCashSellOrder":["bond"]})");
  // With no rule of its own, customExpense falls back to the default rule like any other type.
  EXPECT_EQ(policy.ruleFor(ExpenseType::customExpense).toJson(), general.toJson());

  // A customExpense rule is the general rule of tax payments and set-up checks too.
  policy.perExpenseRules.insertOrAssign(ExpenseType::customExpense, rentRule());
  EXPECT_EQ(policy.ruleFor(ExpenseType::customExpense).toJson(), rentRule().toJson());
}

TEST(ExpenseWithdrawalPolicyTest, RuleViewReadsThePolicyInPlace) {
  ExpenseWithdrawalPolicy policy;
  policy.perExpenseRules.insertOrAssign(ExpenseType::rent, rentRule());
  // One view is taken on a stored per-expense rule and one on the policy's own fields, to cover
  // both branches of ruleViewFor.
  const WithdrawalRuleView rent = policy.ruleViewFor(ExpenseType::rent);
  const WithdrawalRuleView general = policy.ruleViewFor(ExpenseType::travel);

  // Changes made after the views were taken show through them: nothing was copied.
  policy.perExpenseRules.find(ExpenseType::rent)->preferredCashEntityIds.push_back("second");
  // Assigning to the vector changes its contents but not the object the view refers to.
  policy.preferredCashEntityIds = {"c1"};
  policy.nonCashSellOrder = {EntityType::bond};
  EXPECT_EQ(rent.preferredCashEntityIds, (std::vector<std::string>{"rent-cash", "second"}));
  EXPECT_FALSE(rent.allowUseAllCashProportionally);
  EXPECT_EQ(general.preferredCashEntityIds, (std::vector<std::string>{"c1"}));
  EXPECT_EQ(general.nonCashSellOrder, (std::vector<EntityType>{EntityType::bond}));
  // Turning the view into a rule reads the fields as they are now, so it matches a default rule
  // made after the changes.
  EXPECT_EQ(general.toRule().toJson(), policy.defaultRule().toJson());
}

TEST(ExpenseWithdrawalPolicyTest, DefaultPolicyWritesOnlyTheDefaultRule) {
  const ExpenseWithdrawalPolicy policy;
  EXPECT_EQ(policy.earlyRetirementWithdrawalMode, EarlyRetirementWithdrawalMode::blocked);
  // Empty maps, an unset total and the blocked mode leave no trace, so "default" is the only key.
  EXPECT_EQ(policy.toJson().dump(), std::string(R"({"default":)") + defaultRuleJson + "}");
  EXPECT_EQ(policy.toTaxPolicyJson().dump(), defaultRuleJson);
}

TEST(ExpenseWithdrawalPolicyTest, ModeWritesTheFlagOrTheName) {
  struct Case {
    EarlyRetirementWithdrawalMode mode;
    const char* keys;
  };
  // Each key fragment carries its trailing comma because "default" follows it in the expected
  // text.
  for (const Case& c : {Case{EarlyRetirementWithdrawalMode::blocked, ""},
                        Case{EarlyRetirementWithdrawalMode::penaltyFree, R"("allowEarlyRetirementWithdrawals":true,)"},
                        Case{EarlyRetirementWithdrawalMode::preTaxWithPenalty,
                             R"("earlyRetirementWithdrawalMode":"preTaxWithPenalty",)"}}) {
    const auto policy = ExpenseWithdrawalPolicy{}.copyWithEarlyRetirementWithdrawalMode(c.mode);
    EXPECT_EQ(policy.toJson().dump(), std::string("{") + c.keys + R"("default":)" + defaultRuleJson + "}");
  }
}

TEST(ExpenseWithdrawalPolicyTest, FullPolicyKeyOrderAndTheOlderFormWithoutStrategy) {
  ExpenseWithdrawalPolicy policy;
  // Travel goes in before rent, and c1 before c0 below, so output sorted by key would fail the
  // comparison.
  policy.perExpenseRules.insertOrAssign(ExpenseType::travel, WithdrawalRule{});
  policy.perExpenseRules.insertOrAssign(ExpenseType::rent, rentRule());
  // The amount is stored as a double, so 500 is written as 500.0. The negative floor on the next
  // line is written as it stands, not raised to zero.
  policy.minimumCashByAccountId.insertOrAssign("c1", 500);
  policy.minimumCashByAccountId.insertOrAssign("c0", -2.5);
  policy.minimumTotalCash = 1000;
  policy.earlyRetirementWithdrawalMode = EarlyRetirementWithdrawalMode::penaltyFree;
  // The strategy must appear inside "default" but not in the older tax form, which therefore still
  // equals the plain default text.
  policy.withdrawStrategy = ByTaxBucketWithdrawStrategy{{WithdrawalAccountBucket::taxFree}};

  const Json json = policy.toJson();
  EXPECT_EQ(json.dump(), R"({"minimumCashByAccountId":{"c1":500.0,"c0":-2.5},"minimumTotalCash":1000.0,)"
                         R"("allowEarlyRetirementWithdrawals":true,)"
                         R"("default":{"withdrawStrategy":{"type":"byTaxBucket","bucketOrder":["taxFree"]},)"
                         R"("preferredCashEntityIds":[],"allowUseAllCashProportionally":true,)"
                         R"("allowSellNonCashIfInsufficient":true,"nonCashSellOrder":["cash","stock","bond"]},)"
                         R"("perExpenseRules":{"travel":)" +
                             std::string(defaultRuleJson) + R"(,"rent":)" + rentRule().toJson().dump() + "}}");
  EXPECT_EQ(policy.toTaxPolicyJson().dump(), defaultRuleJson);
}

TEST(ExpenseWithdrawalPolicyTest, CopyWithModeKeepsEverythingElse) {
  ExpenseWithdrawalPolicy policy;
  policy.perExpenseRules.insertOrAssign(ExpenseType::rent, rentRule());
  policy.minimumTotalCash = 10;
  policy.preferredCashEntityIds = {"c1"};
  const auto copy = policy.copyWithEarlyRetirementWithdrawalMode(EarlyRetirementWithdrawalMode::penaltyFree);
  // The original keeps its mode: the change is made on a copy.
  EXPECT_EQ(policy.earlyRetirementWithdrawalMode, EarlyRetirementWithdrawalMode::blocked);
  // The floor, the preferred account and the rent rule all carry over; only the flag is new.
  EXPECT_EQ(copy.toJson().dump(),
            R"({"minimumTotalCash":10.0,"allowEarlyRetirementWithdrawals":true,)"
            R"("default":{"preferredCashEntityIds":["c1"],"allowUseAllCashProportionally":true,)"
            R"("allowSellNonCashIfInsufficient":true,"nonCashSellOrder":["cash","stock","bond"]},)"
            R"("perExpenseRules":{"rent":)" +
                rentRule().toJson().dump() + "}}");
}

}  // namespace
}  // namespace kestrova::engine
