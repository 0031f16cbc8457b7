/*
 * Checks how a run ties entities to accounts, sums balances and cash, notices that its funds have
 * run out, and picks out taxable income. The fixture tests share one seeded runner and state: they
 * enter entities in the state, register them with the runner where an account or the run-made cash
 * matters, and then ask for the sums. The out-of-funds and summary tests need no runner and build
 * their own small inputs. Expected values are mostly written as sums, so each term can be matched
 * to the holding it comes from.
 */
#include "engine/runner/run/entity_bookkeeping.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "engine/runner/loop/holding_test_support.h"
#include "engine/runner/state/run_entities_test_support.h"
#include "engine/state/debt.h"

namespace kestrova::engine {
namespace {

using testing::holding;
using T = InvestmentAccountType;

// A bank account, a health savings account, a Roth IRA and a brokerage account with cash.
class EntityBookkeepingTest : public ::testing::Test {
 protected:
  // The fractions split each balance by position: the brokerage's 1000 becomes 250 of cash and 750
  // of stock. The position also ends the stock's id, so the brokerage's stock, second in its list,
  // is "brokerage_stock_1", while the other two accounts hold a stock numbered 0.
  testing::TestRun runner_ =
      testing::makeTestRunner({}, {testing::cashAccount("bank", 100)},
                              {testing::summaryAccount("hsa", T::healthSavingsAccount, {{EntityType::stock, 1.0}}, 500),
                               testing::summaryAccount("roth", T::rothIRA, {{EntityType::stock, 1.0}}, 400),
                               testing::summaryAccount("brokerage", T::taxableInvestment,
                                                       {{EntityType::cash, 0.25}, {EntityType::stock, 0.75}}, 1000)});
  // Declared after runner_ because its initializer reads the runner, and members are initialized
  // in the order of their declaration.
  RunState state_ = testing::seededRunState(*runner_, false);

  // Looks the account up by id on every call, so an id that names no account can be asked about
  // too; its balance is then 0.
  double balanceOf(const char* accountId) {
    return accountBalance(*runner_, HoldingAccounts::numbered(runner_->accounts(), accountId), state_);
  }
};

// The dividend below is entered nowhere and registered with no account. Its source, the health
// savings account's stock, is the one link to "hsa", so the type, the id and the treatment all
// have to come from following that link.
TEST_F(EntityBookkeepingTest, ResolvesTreatmentThroughTheHoldingAndItsSources) {
  const EntityPtr hsaStock = entityById(state_.entities, "hsa_stock_0");
  EXPECT_EQ(resolveTaxTreatmentForEntity(*runner_, *hsaStock), TaxTreatment::taxDeferred);
  // A derived flow finds its account through the holding it came from.
  const EntityPtr dividend = holding(EntityType::dividend, "payout_of_hsa", 3, Frequency::quarterly, hsaStock);
  EXPECT_EQ(accountTypeForEntity(*runner_, *dividend), T::healthSavingsAccount);
  EXPECT_EQ(resolveAccountIdForEntity(*runner_, *dividend), "hsa");
  // A holding with neither a source nor an account gets the unknown treatment rather than that of
  // some default account.
  EXPECT_EQ(resolveTaxTreatmentForEntity(*runner_, *holding(EntityType::stock, "loose", 1)), TaxTreatment::unknown);
}

// The brokerage's balance is its cash and its stock together, 250 + 750, and an unknown account
// gives 0 instead of failing.
TEST_F(EntityBookkeepingTest, AccountBalanceSumsTheAccountsEntities) {
  EXPECT_DOUBLE_EQ(balanceOf("brokerage"), 1000);
  EXPECT_DOUBLE_EQ(balanceOf("nowhere"), 0);
}

// Each account sums its own entries, and a holding the run makes inside an account counts there
// once the run enters it, though every balance was worked out before.
TEST_F(EntityBookkeepingTest, AccountBalanceFollowsTheHoldingsTheRunMakesInAccounts) {
  // The balance expected before and after the run adds a bond of 60 to the Roth IRA; the other
  // rows must not move.
  struct Row {
    const char* accountId;
    double before;
    double after;
  };
  const Row rows[] = {
      {"bank", 100, 100}, {"hsa", 500, 500}, {"roth", 400, 400 + 60}, {"brokerage", 1000, 1000}, {"nowhere", 0, 0},
  };
  // Asking for every balance before the bond exists is part of the test: a sum remembered from
  // this pass would show up as a stale 400 for the Roth IRA in the second pass.
  for (const Row& row : rows) EXPECT_DOUBLE_EQ(balanceOf(row.accountId), row.before) << row.accountId;

  // The holding is entered first because registering it with its account needs the handle that
  // entering returns.
  const EntityHandle entered =
      enterById(state_.entities, "roth_bond_run", holding(EntityType::bond, "roth_bond_run", 60));
  runner_->registerRuntimeHolding(entered, "roth_bond_run", "roth");
  for (const Row& row : rows) EXPECT_DOUBLE_EQ(balanceOf(row.accountId), row.after) << row.accountId;
}

// An account outside the accounts table has no number of its own: its entries are told from those
// held in no account by its id.
TEST_F(EntityBookkeepingTest, AnAccountOutsideTheTableCountsOnlyItsOwnEntries) {
  // This cash belongs to no account. If entries without an account were confused with those of an
  // account without a number, "elsewhere" would come to 37 instead of 30, and "nowhere" would not
  // be 0.
  enterById(state_.entities, "loose", holding(EntityType::cash, "loose", 7));
  const EntityHandle entered =
      enterById(state_.entities, "elsewhere_stock", holding(EntityType::stock, "elsewhere_stock", 30));
  runner_->registerRuntimeHolding(entered, "elsewhere_stock", "elsewhere");
  EXPECT_DOUBLE_EQ(balanceOf("elsewhere"), 30);
  EXPECT_DOUBLE_EQ(balanceOf("nowhere"), 0);
  EXPECT_DOUBLE_EQ(balanceOf("roth"), 400);
}

TEST_F(EntityBookkeepingTest, TotalCashCountsSnapshotThenRuntimeCashOnce) {
  // The bank's 100 and the brokerage's cash part, a quarter of 1000.
  EXPECT_DOUBLE_EQ(totalCashValue(*runner_, state_), 100 + 250);

  enterById(state_.entities, "income_pool", holding(EntityType::cash, "income_pool", 40));
  insertId(runner_->runtimeCash(), state_.entities, "income_pool");
  // Also listed as runtime cash, the bank's holding still counts once.
  insertId(runner_->runtimeCash(), state_.entities, "bank_cash");
  // A runtime id whose entity is gone adds nothing.
  insertId(runner_->runtimeCash(), state_.entities, "vanished_cash");
  // Replaces the bank's cash under the same id, so the total has to follow the current entry and
  // not the snapshot's 100. The overdrawn balance counts in full: -30 + 250 + 40 = 260, where
  // counting the bank twice would give 230.
  enterById(state_.entities, "bank_cash", holding(EntityType::cash, "bank_cash", -30));

  EXPECT_DOUBLE_EQ(totalCashValue(*runner_, state_), -30 + 250 + 40);
}

// Entries numbered apart from the set-up, in a numbering that extends the set-up's, tell the
// snapshot's cash by id alone, whatever numbers their runtime cash holdings take.
TEST_F(EntityBookkeepingTest, TotalCashCountsEachRuntimeHoldingOfEntriesNumberedApart) {
  // Starts from the set-up's numbering but holds no entries yet, so the brokerage's 250 is absent
  // from the total expected below.
  RunState apart{.entities = RunEntities(*runner_.setup().entityHandles())};
  enterById(apart.entities, "bank_cash", holding(EntityType::cash, "bank_cash", 100));
  insertId(runner_->runtimeCash(), apart.entities, "bank_cash");
  // Twelve holdings of 1 take new numbers one after another. If one of those numbers were mistaken
  // for snapshot cash, its holding would be skipped and the total would fall short of 112.
  for (int number = 0; number < 12; ++number) {
    const std::string id = "pool_" + std::to_string(number);
    enterById(apart.entities, id, holding(EntityType::cash, id, 1));
    insertId(runner_->runtimeCash(), apart.entities, id);
  }
  EXPECT_DOUBLE_EQ(totalCashValue(*runner_, apart), 100 + 12);
}

TEST(OutOfFundsTest, StopsOnlyBelowMinusOneCentOfCashStocksAndBonds) {
  struct Row {
    double cash;
    double stock;
    bool outOfFunds;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The bound itself is not below the bound, so -0.01 passes and -0.02 stops. Stock can make up
  // for cash: -0.02 + 0.01 is back at the bound. A NaN sum compares false with everything and so
  // does not stop the run.
  const Row rows[] = {
      {-0.01, 0, false}, {-0.02, 0, true}, {-0.02, 0.01, false}, {0, -0.02, true}, {0, nan, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.cash << " + " << row.stock);
    RunState state;
    enterById(state.entities, "c", holding(EntityType::cash, "c", row.cash));
    enterById(state.entities, "s", holding(EntityType::stock, "s", row.stock));
    enterById(state.entities, "b", holding(EntityType::bond, "b", 0));
    EXPECT_EQ(isOutOfFunds(state), row.outOfFunds);
  }

  // Neither a debt nor a dividend counts as a holding here, however negative: cash, stocks and
  // bonds still sum to 0. The negative dividend also means that the quick test for values below
  // zero cannot settle the answer alone.
  RunState debtsOnly;
  enterById(debtsOnly.entities, "c", holding(EntityType::cash, "c", 0));
  enterById(debtsOnly.entities, "loan",
            std::make_shared<const Debt>(
                DebtParams{.id = "loan", .name = "Loan", .value = -1e9, .originationDate = testing::testRunStart}));
  enterById(debtsOnly.entities, "dividend", holding(EntityType::dividend, "dividend", -1e9));
  EXPECT_FALSE(isOutOfFunds(debtsOnly));
}

TEST(OutOfFundsTest, FollowsValuesChangedInPlace) {
  RunState state;
  const EntityHandle cash = enterById(state.entities, "c", holding(EntityType::cash, "c", 10));
  enterById(state.entities, "s", holding(EntityType::stock, "s", 4));
  // With the stock fixed at 4 the sums are 1, -1, -10.02 and 7. The first step has a negative
  // value but a positive sum, and the last one brings the cash back above zero, so the answer has
  // to turn both ways.
  const std::pair<double, bool> steps[] = {{-3, false}, {-5, true}, {-14.02, true}, {3, false}};
  for (const auto& [cashValue, outOfFunds] : steps) {
    // Changes the value through its handle without entering the entity again, so what isOutOfFunds
    // reads must be kept up to date by setValue too.
    state.entities.setValue(cash, cashValue);
    EXPECT_EQ(isOutOfFunds(state), outOfFunds) << "cash at " << cashValue;
  }
}

TEST_F(EntityBookkeepingTest, TaxableIncomeFollowsTheAccountsFlags) {
  const EntityPtr rothStock = entityById(state_.entities, "roth_stock_0");
  const EntityPtr brokerageStock = entityById(state_.entities, "brokerage_stock_1");
  const EntityPtr rothSale =
      holding(EntityType::capitalGain, "roth_stock_0_capital_gain_from_sale_1", 50, Frequency::annual, rothStock);
  const EntityPtr brokerageSale = holding(EntityType::capitalGain, "brokerage_stock_1_capital_gain_from_sale_1", 20,
                                          Frequency::annual, brokerageStock);
  // Shares its type, frequency and source with the brokerage's sale above; only id and value
  // differ. The sale is kept and this growth is dropped.
  const EntityPtr brokerageGrowth =
      holding(EntityType::capitalGain, "brokerage_stock_1_capital_gain", 70, Frequency::annual, brokerageStock);
  const EntityPtr looseGrowth = holding(EntityType::capitalGain, "loose_gain", 5, Frequency::annual);
  const EntityPtr rothDividend =
      holding(EntityType::dividend, "roth_stock_0_dividend", 9, Frequency::quarterly, rothStock);
  const EntityPtr brokerageDividend =
      holding(EntityType::dividend, "brokerage_stock_1_dividend", 8, Frequency::quarterly, brokerageStock);
  const EntityPtr rothInterest =
      holding(EntityType::interest, "roth_stock_0_interest", 1, Frequency::monthly, rothStock);

  const std::vector<EntityPtr> taxable =
      filterTaxableIncomeEntities(*runner_, {rothSale, brokerageSale, brokerageGrowth, looseGrowth, rothDividend,
                                             brokerageDividend, rothInterest, brokerageStock});

  // The Roth IRA's sale, dividend and interest are dropped with the brokerage's growth. A gain
  // without an account stays, and so does the brokerage's stock, though it is no income. The kept
  // entities stay in their input order.
  EXPECT_EQ(taxable, (std::vector<EntityPtr>{brokerageSale, looseGrowth, brokerageDividend, brokerageStock}));
  // Only the gains are added: the dividend of 8 and the stock pass the filter but not the sum.
  EXPECT_DOUBLE_EQ(summarizeTaxableInvestmentIncome(taxable), 20 + 5);
}

TEST(InvestmentIncomeSummaryTest, AppendsTheYearsGainsOnlyAboveOneCent) {
  const DateTime periodStart = DateTime::utc(2027, 1, 1);
  const DateTime eventTime = DateTime::utc(2027, 12, 31, 23, 59, 59, 888);
  std::vector<EntityPtr> taxEntities;

  // The bound is exclusive, so exactly one cent appends nothing.
  appendInvestmentIncomeSummaries(eventTime, periodStart, 0.01, taxEntities);
  EXPECT_TRUE(taxEntities.empty());

  appendInvestmentIncomeSummaries(eventTime, periodStart, 0.02, taxEntities);
  ASSERT_EQ(taxEntities.size(), 1u);
  const Entity& summary = *taxEntities.front();
  EXPECT_EQ(summary.entityType(), EntityType::capitalGain);
  EXPECT_EQ(summary.id, "tax_summary_capital_gains_2027");
  EXPECT_EQ(summary.name, "Taxable Capital Gains 2027");
  EXPECT_DOUBLE_EQ(summary.value, 0.02);
  EXPECT_EQ(summary.eventFrequency, Frequency::annual);
  EXPECT_EQ(summary.startDate, periodStart);
  EXPECT_EQ(summary.endDate, eventTime);
}

}  // namespace
}  // namespace kestrova::engine
