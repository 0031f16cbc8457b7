/*
 * Runs transfers from a checking account into a brokerage account on a seeded state, then compares
 * values, cost basis and lots with amounts worked out by hand. The tests share one fixed purchase
 * time and one helper that looks up the brokerage's targets and the checking cash. Between them
 * they cover the split by weight, a vanished holding, shares too small to move and copies of the
 * state taken before a transfer.
 */
#include "engine/runner/events/cash_investment.h"

#include <gtest/gtest.h>

#include "engine/runner/loop/auto_investment_test_support.h"
#include "engine/runner/state/run_entities_test_support.h"

namespace kestrova::engine {
namespace {

using namespace testing;
using T = InvestmentAccountType;

const DateTime when = DateTime::utc(2025, 3, 31, 23, 59, 59, 560);

// Replaces the entry with a changed copy instead of writing to the held entity, and sets the value
// alone, so no basis or lot is added for the growth.
void setValue(RunState& state, const std::string& id, double value) {
  const EntityPtr holdingHeld = entityById(state, id);
  const auto& holding = static_cast<const BasicEntity&>(*holdingHeld);
  enterById(state.entities, id, std::make_shared<BasicEntity>(holding.copyWith({.value = value})));
}

// Moves `amount` from the checking account's cash into the brokerage account's holdings.
double investFromChecking(RunContext& run, RunState& state, double amount) {
  // The checking cash must still be held, as its handle is used without a check.
  return transferCashToTargets(state, run.setup().autoInvestmentTargets().find("brokerage"), when, amount,
                               *handleById(state.entities, "checking_cash"));
}

TEST(CashInvestmentTest, StartWeightsSplitEveryPurchaseAndOpenShortTermLots) {
  const TestHousehold household{
      .cashAccounts = {cashAccount("checking", 5000)},
      .investmentAccounts = {ownedAccount("brokerage", T::taxableInvestment,
                                          {{EntityType::stock, 0.6}, {EntityType::bond, 0.4}}, 1000, {})}};
  const auto runner = makeInvestingRunner(household);
  RunState state = seededRunState(*runner, false);
  setValue(state, "brokerage_stock_0", 5000);  // grown since the start; the split stays 60/40

  EXPECT_EQ(investFromChecking(*runner, state, 1000), 1000.0);

  EXPECT_EQ(valueOf(state, "checking_cash"), 4000.0);
  EXPECT_DOUBLE_EQ(valueOf(state, "brokerage_stock_0"), 5600);
  EXPECT_DOUBLE_EQ(valueOf(state, "brokerage_bond_1"), 800);
  // The basis counts the purchase alone, since the seeded holding had none and setValue adds none.
  EXPECT_DOUBLE_EQ(*costBasisOf(state.entities, "brokerage_stock_0"), 600);
  const HoldingPeriodLedger& stockLedger = ledgerAt(state.entities, "brokerage_stock_0");
  EXPECT_DOUBLE_EQ(stockLedger.shortTermValue(), 600);
  // The 5,000 held before the purchase is part of the ledger's total but not of its short-term
  // value.
  EXPECT_DOUBLE_EQ(stockLedger.totalValue(), 5600);

  // A holding gone from the run takes nothing; the others share its part.
  eraseEntry(state.entities, "brokerage_bond_1");
  EXPECT_EQ(investFromChecking(*runner, state, 1000), 1000.0);
  // With the bond gone, the stock's 0.6 is the whole weight, so its fraction is 0.6 / 0.6 = 1 and
  // all 1,000 goes there: 5,600 + 1,000.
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

  // Exact equality holds because the last target takes the remainder itself, which leaves exactly
  // 0 to subtract from the amount.
  EXPECT_EQ(investFromChecking(*runner, state, 0.02), 0.02);

  EXPECT_DOUBLE_EQ(valueOf(state, "brokerage_stock_0"), 100);
  EXPECT_DOUBLE_EQ(valueOf(state, "brokerage_bond_1"), 100);
  EXPECT_DOUBLE_EQ(valueOf(state, "brokerage_cash_2"), 100.02);
  EXPECT_DOUBLE_EQ(valueOf(state, "checking_cash"), 5000 - 0.02);
}

// A transfer leaves an earlier copy of the state (a preview's) and an entity kept from it (a
// snapshot's) as they were.
TEST(CashInvestmentTest, EarlierCopyOfTheStateKeepsItsValues) {
  const TestHousehold household{
      .cashAccounts = {cashAccount("checking", 5000)},
      .investmentAccounts = {ownedAccount("brokerage", T::taxableInvestment,
                                          {{EntityType::stock, 0.6}, {EntityType::cash, 0.4}}, 1000, {})}};
  const auto runner = makeInvestingRunner(household);
  RunState state = seededRunState(*runner, false);

  EXPECT_EQ(investFromChecking(*runner, state, 1000), 1000.0);
  // These entities are kept after the first transfer, when checking is down to 4,000 and the stock
  // is at 600 + 600 = 1,200. The second transfer must not write through them.
  const EntityPtr checking = entityById(state.entities, "checking_cash");
  const EntityPtr brokerageStock = entityById(state.entities, "brokerage_stock_0");

  // The copy is taken between the two transfers, so it has to go on showing the results of the
  // first one.
  const RunState earlier = state;
  EXPECT_EQ(investFromChecking(*runner, state, 1000), 1000.0);
  EXPECT_EQ(valueOf(earlier, "checking_cash"), 4000.0);
  EXPECT_DOUBLE_EQ(valueOf(earlier, "brokerage_stock_0"), 1200);
  EXPECT_DOUBLE_EQ(valueOf(earlier, "brokerage_cash_1"), 800);
  EXPECT_EQ(valueOf(state, "checking_cash"), 3000.0);
  EXPECT_DOUBLE_EQ(valueOf(state, "brokerage_stock_0"), 1800);
  EXPECT_DOUBLE_EQ(valueOf(state, "brokerage_cash_1"), 1200);
  EXPECT_EQ(checking->value, 4000.0);
  EXPECT_DOUBLE_EQ(brokerageStock->value, 1200);
}

}  // namespace
}  // namespace kestrova::engine
