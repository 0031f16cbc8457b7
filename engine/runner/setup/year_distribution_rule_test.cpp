/*
 * Checks that YearDistributionRule::of lines up categories with accounts by place, using a rule
 * that knows a single category.
 */
#include "engine/runner/setup/year_distribution_rule.h"

#include <gtest/gtest.h>

#include "engine/runner/loop/holding_test_support.h"

namespace kestrova::engine {
namespace {

using testing::summaryAccount;
using T = InvestmentAccountType;

TEST(YearDistributionRuleTest, EachAccountTakesTheCategoryOfItsKindWhereTheRuleHasOne) {
  auto rule = std::make_shared<RequiredMinimumDistributionRule>();
  rule->categories.insertOrAssign("ira_tax_deferred", {.startAgeBrackets = {{.bornOnOrAfter = 1960, .startAge = 75}}});
  // Taken from the rule itself because the expected list compares addresses, not contents.
  const RequiredMinimumDistributionCategoryRule* ira = rule->categories.find("ira_tax_deferred");
  const std::vector<InvestmentAccountPtr> accounts = {
      summaryAccount("ira", T::traditionalIRA, {{EntityType::stock, 1.0}}, 100),
      // An employer plan, whose category this rule lacks.
      summaryAccount("plan", T::traditional401k, {{EntityType::stock, 1.0}}, 100),
      summaryAccount("roth", T::rothIRA, {{EntityType::stock, 1.0}}, 100),
      summaryAccount("second", T::traditionalIRA, {{EntityType::stock, 1.0}}, 100),
  };

  const std::shared_ptr<const YearDistributionRule> year = YearDistributionRule::of(rule, accounts);
  ASSERT_NE(year, nullptr);
  EXPECT_EQ(year->rule, rule);
  // Both traditional IRAs share the one category, at places 0 and 3; the 401k and the Roth IRA
  // hold null at 1 and 2 rather than being dropped.
  const std::vector<const RequiredMinimumDistributionCategoryRule*> expected = {ira, nullptr, nullptr, ira};
  EXPECT_EQ(year->categoryOfAccount, expected);
  // A null rule gives a null result even when there are accounts, so callers must test the pointer
  // before reading categories.
  EXPECT_EQ(YearDistributionRule::of(nullptr, accounts), nullptr);
}

}  // namespace
}  // namespace kestrova::engine
