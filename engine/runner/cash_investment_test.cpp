/*
 * Checks how transferCashToAccount spreads cash from a source holding over the holdings of an
 * investment account. Each test builds a household, makes a runner for it, seeds a RunState and
 * transfers, then reads balances back from the state, in places also the cost basis, the ledger or
 * the identity of an entity. Where a test transfers twice, the later expected values include the
 * earlier purchase.
 */
#include "engine/runner/cash_investment.h"

#include <gtest/gtest.h>

#include "engine/runner/auto_investment_test_support.h"
#include "engine/runner/run_entities_test_support.h"

namespace kestrova::engine {
namespace {

using namespace testing;
using T = InvestmentAccountType;

const DateTime when = DateTime::utc(2025, 3, 31, 23, 59, 59, 560);

void setValue(RunState& state, const std::string& id, double value) {
  // The cast is unchecked, so `id` must name an entry that holds a BasicEntity.
  const auto& holding = static_cast<const BasicEntity&>(*state.entity(id));
  state.entities.insertOrAssign(id, std::make_shared<BasicEntity>(holding.copyWith({.value = value})));
}

TEST(CashInvestmentTest, StartWeightsSplitEveryPurchaseAndOpenShortTermLots) {
  const TestHousehold household{
      .cashAccounts = {cashAccount("checking", 5000)},
      .investmentAccounts = {ownedAccount("brokerage", T::taxableInvestment,
                                          {{EntityType::stock, 0.6}, {EntityType::bond, 0.4}}, 1000, {})}};
  const auto runner = makeInvestingRunner(household);
  RunState state = seededRunState(*runner, false);
  setValue(state, "brokerage_stock_0", 5000);  // grown since the start; the split stays 60/40

  EXPECT_EQ(transferCashToAccount(*runner, state, "brokerage", when, 1000, "checking_cash"), 1000.0);

  EXPECT_EQ(valueOf(state, "checking_cash"), 4000.0);
  // By current values, 5000 and 400, the stock would get about 926 of the 1000; by the start
  // weights it gets 600 and the bond 400.
  EXPECT_DOUBLE_EQ(valueOf(state, "brokerage_stock_0"), 5600);
  EXPECT_DOUBLE_EQ(valueOf(state, "brokerage_bond_1"), 800);
  // The basis equals the purchase alone: the 5000 set directly brought none with it.
  EXPECT_DOUBLE_EQ(*state.entities.costBasis("brokerage_stock_0"), 600);
  const HoldingPeriodLedger& stockLedger = ledgerAt(state.entities, "brokerage_stock_0");
  // Of the 5600 held, just the new 600 counts as short-term.
  EXPECT_DOUBLE_EQ(stockLedger.shortTermValue(), 600);
  EXPECT_DOUBLE_EQ(stockLedger.totalValue(), 5600);

  // A holding gone from the run takes nothing; the others share its part.
  state.entities.erase("brokerage_bond_1");
  // The stock's 0.6 is now all the weight that remains, so it takes the full 1000.
  EXPECT_EQ(transferCashToAccount(*runner, state, "brokerage", when, 1000, "checking_cash"), 1000.0);
  EXPECT_DOUBLE_EQ(valueOf(state, "brokerage_stock_0"), 6600);
}

TEST(CashInvestmentTest, SharesOfACentOrLessGoToTheLastTarget) {
  const double third = 1.0 / 3;
  const TestHousehold household{
      .cashAccounts = {cashAccount("checking", 5000)},
      .investmentAccounts = {
          ownedAccount("brokerage", T::taxableInvestment,
                       {{EntityType::stock, third}, {EntityType::bond, third}, {EntityType::cash, third}}, 300, {})}};
  const auto runner = makeInvestingRunner(household);
  RunState state = seededRunState(*runner, false);

  // A third of 0.02 is about 0.0067, less than a cent, so stock and bond get nothing and the cash
  // target takes the full 0.02.
  EXPECT_EQ(transferCashToAccount(*runner, state, "brokerage", when, 0.02, "checking_cash"), 0.02);

  EXPECT_DOUBLE_EQ(valueOf(state, "brokerage_stock_0"), 100);
  EXPECT_DOUBLE_EQ(valueOf(state, "brokerage_bond_1"), 100);
  EXPECT_DOUBLE_EQ(valueOf(state, "brokerage_cash_2"), 100.02);
  EXPECT_DOUBLE_EQ(valueOf(state, "checking_cash"), 5000 - 0.02);
}

// A transfer changes the entities the run alone holds in place, the stock through its lean
// valuation, and leaves an earlier copy of the state (a preview's, a kept snapshot's) as it was.
TEST(CashInvestmentTest, EarlierCopyOfTheStateKeepsItsValues) {
  const TestHousehold household{
      .cashAccounts = {cashAccount("checking", 5000)},
      .investmentAccounts = {ownedAccount("brokerage", T::taxableInvestment,
                                          {{EntityType::stock, 0.6}, {EntityType::cash, 0.4}}, 1000, {})}};
  const auto runner = makeInvestingRunner(household);
  RunState state = seededRunState(*runner, false);
  PreviewAccrualProfile& lean = runner->previewAccrualProfiles().profileFor("brokerage_stock_0", [] { return true; });
  // The profile and the map must share this one object, or the purchase could not change the
  // profile's holding through the map entry.
  lean.holding = std::make_shared<BasicEntity>(static_cast<const BasicEntity&>(*state.entity("brokerage_stock_0")));
  state.entities.insertOrAssign("brokerage_stock_0", lean.holding);

  EXPECT_EQ(transferCashToAccount(*runner, state, "brokerage", when, 1000, "checking_cash"), 1000.0);
  EXPECT_EQ(state.entity("brokerage_stock_0"), lean.holding.get());
  // Raw pointers add no owner, so it is the copy of the state below that makes these entities
  // shared.
  const Entity* checking = state.entity("checking_cash");
  const Entity* brokerageCash = state.entity("brokerage_cash_1");

  const RunState earlier = state;
  // `earlier` shares the entities now, so this transfer has to give `state` new ones: checking
  // falls to 3000 there and stays 4000 in `earlier`.
  EXPECT_EQ(transferCashToAccount(*runner, state, "brokerage", when, 1000, "checking_cash"), 1000.0);
  EXPECT_EQ(valueOf(earlier, "checking_cash"), 4000.0);
  EXPECT_DOUBLE_EQ(valueOf(earlier, "brokerage_stock_0"), 1200);
  EXPECT_DOUBLE_EQ(valueOf(earlier, "brokerage_cash_1"), 800);
  EXPECT_EQ(valueOf(state, "checking_cash"), 3000.0);
  EXPECT_DOUBLE_EQ(valueOf(state, "brokerage_stock_0"), 1800);
  EXPECT_DOUBLE_EQ(valueOf(state, "brokerage_cash_1"), 1200);
  // The same addresses show that `earlier` kept its entities and the run moved on to others.
  EXPECT_EQ(earlier.entity("checking_cash"), checking);
  EXPECT_EQ(earlier.entity("brokerage_cash_1"), brokerageCash);
}

}  // namespace
}  // namespace kestrova::engine
