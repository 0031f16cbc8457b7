/*
 * Pins the exact JSON text of a policy, key order included, and the lookup with its fallback. One
 * policy serves both checks, so what is written and what ruleFor returns come from the same data.
 */
#include "engine/plan/income_deposit_policy.h"

#include <gtest/gtest.h>

namespace kestrova::engine {
namespace {

TEST(IncomeDepositPolicyTest, DefaultPolicyWritesOnlyTheDefaultRule) {
  EXPECT_EQ(IncomeDepositPolicy{}.toJson().dump(),
            R"({"default":{"preferredCashEntityIds":[],"allowSplitProportionally":false}})");
}

TEST(IncomeDepositPolicyTest, PerIncomeRulesFollowTheDefaultInMapOrder) {
  IncomeDepositPolicy policy;
  policy.preferredCashEntityIds = {"c1"};
  policy.allowSplitProportionally = true;
  // The expected text lists pension before salary, the order of insertion here. Each rule differs
  // from the default in both fields, or in its cash list, so a mix-up would show.
  policy.perIncomeRules.insertOrAssign(IncomeType::pension, DepositRule{{"c2", "c3"}, false});
  policy.perIncomeRules.insertOrAssign(IncomeType::salary, DepositRule{{}, true});

  EXPECT_EQ(policy.toJson().dump(),
            R"({"default":{"preferredCashEntityIds":["c1"],"allowSplitProportionally":true},)"
            R"("perIncomeRules":{"pension":{"preferredCashEntityIds":["c2","c3"],"allowSplitProportionally":false},)"
            R"("salary":{"preferredCashEntityIds":[],"allowSplitProportionally":true}}})");

  EXPECT_EQ(policy.ruleFor(IncomeType::pension).preferredCashEntityIds, (std::vector<std::string>{"c2", "c3"}));
  EXPECT_FALSE(policy.ruleFor(IncomeType::pension).allowSplitProportionally);
  // Alimony has no entry above, so this must be the default rule with "c1".
  const DepositRule general = policy.ruleFor(IncomeType::alimony);
  EXPECT_EQ(general.preferredCashEntityIds, std::vector<std::string>{"c1"});
  EXPECT_TRUE(general.allowSplitProportionally);
}

}  // namespace
}  // namespace kestrova::engine
