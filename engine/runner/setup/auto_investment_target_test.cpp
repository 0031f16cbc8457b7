#include "engine/runner/setup/auto_investment_target.h"

#include <gtest/gtest.h>

#include "engine/runner/loop/holding_test_support.h"

namespace kestrova::engine {
namespace {

using namespace testing;
using T = InvestmentAccountType;

TEST(AutoInvestmentTargetTest, WeightsFollowStartValuesElseTheAllocation) {
  FinancialSnapshot snapshot{.date = testRunStart};
  snapshot.investmentAccounts = {
      summaryAccount("valued", T::taxableInvestment, {{EntityType::stock, 0.6}, {EntityType::bond, 0.4}}, 1000),
      // Nothing to weigh by value: the allocation decides.
      summaryAccount("empty", T::rothIRA, {{EntityType::stock, 0.7}, {EntityType::bond, 0.3}}, 0),
  };
  const AutoInvestmentTargets targets = buildAutoInvestmentTargets(snapshot);

  ASSERT_EQ(targets.size(), 2u);
  const std::vector<AutoInvestmentTarget> valued{{"valued_stock_0", 0.6, EntityType::stock},
                                                 {"valued_bond_1", 0.4, EntityType::bond}};
  EXPECT_EQ(*targets.find("valued"), valued);
  const std::vector<AutoInvestmentTarget> empty{{"empty_stock_0", 0.7, EntityType::stock},
                                                {"empty_bond_1", 0.3, EntityType::bond}};
  EXPECT_EQ(*targets.find("empty"), empty);
}

}  // namespace
}  // namespace kestrova::engine
