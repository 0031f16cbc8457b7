/*
 * Checks how accounts are turned into purchase targets and how those lists are then found by the
 * account's place in a separate table. Both tests build a snapshot of summary accounts, derive the
 * targets from it and compare the result with hand-written weights or with the lists themselves.
 */
#include "engine/runner/setup/auto_investment_target.h"

#include <gtest/gtest.h>

#include "engine/runner/loop/holding_test_support.h"

namespace kestrova::engine {
namespace {

using namespace testing;
using T = InvestmentAccountType;

// The first account holds 600 in stock and 400 in bonds, which gives 0.6 and 0.4 by value. The
// second holds nothing, so its 0.7 and 0.3 can only come from the allocation.
TEST(AutoInvestmentTargetTest, WeightsFollowStartValuesElseTheAllocation) {
  FinancialSnapshot snapshot{.date = testRunStart};
  snapshot.investmentAccounts = {
      summaryAccount("valued", T::taxableInvestment, {{EntityType::stock, 0.6}, {EntityType::bond, 0.4}}, 1000),
      // Nothing to weigh by value: the allocation decides.
      summaryAccount("empty", T::rothIRA, {{EntityType::stock, 0.7}, {EntityType::bond, 0.3}}, 0),
  };
  const AutoInvestmentTargets targets = buildAutoInvestmentTargets(snapshot);

  ASSERT_EQ(targets.size(), 2u);
  // The handle is left at its default on both sides, because building the targets does not number
  // the holdings.
  const std::vector<AutoInvestmentTarget> valued{{"valued_stock_0", 0.6, EntityType::stock},
                                                 {"valued_bond_1", 0.4, EntityType::bond}};
  EXPECT_EQ(*targets.find("valued"), valued);
  const std::vector<AutoInvestmentTarget> empty{{"empty_stock_0", 0.7, EntityType::stock},
                                                {"empty_bond_1", 0.3, EntityType::bond}};
  EXPECT_EQ(*targets.find("empty"), empty);
}

TEST(AutoInvestmentTargetTest, ByPlaceEachAccountFindsItsOwnListAndOthersNone) {
  FinancialSnapshot snapshot{.date = testRunStart};
  snapshot.investmentAccounts = {
      summaryAccount("brokerage", T::taxableInvestment, {{EntityType::stock, 1.0}}, 1000),
      summaryAccount("roth", T::rothIRA, {{EntityType::bond, 1.0}}, 500),
  };
  const AutoInvestmentTargets targets = buildAutoInvestmentTargets(snapshot);
  // The table's order differs from the targets' and holds accounts without targets.
  OrderedMap<std::string, InvestmentAccountType> accountTypes;
  accountTypes.insertOrAssign("checking", T::cash);
  accountTypes.insertOrAssign("roth", T::rothIRA);
  accountTypes.insertOrAssign("bare", T::traditionalIRA);
  accountTypes.insertOrAssign("brokerage", T::taxableInvestment);

  const std::vector<const std::vector<AutoInvestmentTarget>*> byPlace =
      autoInvestmentTargetsByPlace(targets, accountTypes);
  ASSERT_EQ(byPlace.size(), 4u);
  EXPECT_EQ(byPlace[0], nullptr);
  // These compare addresses, not contents: the answer must point at the very list held in the
  // targets, and a copy with equal weights would fail.
  EXPECT_EQ(byPlace[1], targets.find("roth"));
  EXPECT_EQ(byPlace[2], nullptr);
  EXPECT_EQ(byPlace[3], targets.find("brokerage"));
}

}  // namespace
}  // namespace kestrova::engine
