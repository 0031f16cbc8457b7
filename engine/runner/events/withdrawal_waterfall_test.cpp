/*
 * Checks withdrawals end to end on small made-up households: each test builds a runner from a
 * policy and a few accounts, seeds a state, draws on it through deductByPolicy and reads the
 * entries back. Most tests go through the withdraw helper, which turns a funding failure into its
 * message, so that balances can be checked after a failed draw too. Covered are the order in which
 * cash, holdings and gated retirement accounts are drawn, the gains and distributions reported for
 * tax, and what may be kept from one withdrawal to the next. The expected values are worked out by
 * hand from the seeded balances, so a change to a fixture's amounts changes them as well.
 */
#include "engine/runner/events/withdrawal_waterfall.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/runner/loop/withdrawal_test_support.h"
#include "engine/runner/setup/unrouted_rule_error.h"
#include "engine/runner/state/holding_accounts.h"
#include "engine/runner/state/insufficient_funds_error.h"
#include "engine/runner/state/run_entities_test_support.h"
#include "engine/state/casting.h"
#include "engine/state/income.h"

namespace kestrova::engine {
namespace {

using namespace testing;
using T = InvestmentAccountType;
using Mode = EarlyRetirementWithdrawalMode;
using Bucket = WithdrawalAccountBucket;

// The date is written out again in shortfall's text, and its year in the forYear(2031) lookups, so
// all of them must change together. It also decides which ledger lots count as long-term and that
// the user below is still under age.
const DateTime when = DateTime::utc(2031, 3, 31, 23, 59, 59, 555);
// 51 years old at `when`, so retirement accounts are closed to her.
const UserProfile young{"young", std::nullopt, 1980, 1};

// Runs the policy's default rule for `amount` and returns the shortfall message, if any.
std::optional<std::string> withdraw(RunContext& runner, RunState& state, double amount,
                                    BucketAmounts* accumulator = nullptr) {
  // The rule is taken by lookup from the runner's own set-up rather than copied from a test's
  // policy, because a copy of a rule that lists ids is refused.
  const ExpenseWithdrawalPolicy& policy = runner.setup().withdrawalPolicy();
  try {
    deductByPolicy(runner, state, when, amount, policy, runner.setup().withdrawalRuleFor(ExpenseType::livingExpense),
                   {.withdrawalAccumulator = accumulator});
  } catch (const InsufficientFundsError& error) {
    // Just the funding failure becomes a message; any other exception leaves the helper and fails
    // the test. What was drawn before the throw stays drawn in `state`, which is why callers can
    // check balances after a shortfall.
    return std::string(error.what());
  }
  return std::nullopt;
}

// Builds the whole expected message, so tests compare it exactly, down to the amounts' formatting
// (1000.0, 0.02). `strategy` names the kind of order the rule uses: "legacy" when the policy sets
// no withdrawStrategy, else "byAccountOrder" or "byTaxBucket".
std::string shortfall(const std::string& figures, const std::string& strategy = "legacy") {
  return "Insufficient funds to cover expense withdrawal. " + figures +
         " eventTime=2031-03-31T23:59:59.555Z strategy=" + strategy;
}

// With 3,000 and 1,000 in cash, a draw of 2,000 is split 3 to 1: 1,500 and 500. Preferred cash
// changes that: 1,500 takes all 1,000 of the second account and then 500 of the first. A floor
// caps what an entry gives, so 5,000 with a floor of 4,500 funds 500 and the rest is a shortfall.
TEST(WithdrawalWaterfallTest, CashFollowsPreferenceProportionAndFloors) {
  struct Case {
    const char* name;
    std::function<void(ExpenseWithdrawalPolicy&)> configure;
    double firstBalance;
    double secondBalance;
    double amount;
    double firstAfter;
    double secondAfter;
    // Empty when the draw is fully funded; otherwise the exact message expected.
    std::optional<std::string> failure;
  };
  const Case cases[] = {
      {"proportional to balances", [](ExpenseWithdrawalPolicy&) {}, 3000, 1000, 2000, 1500, 500, std::nullopt},
      {"preferred cash first", [](ExpenseWithdrawalPolicy& p) { p.preferredCashEntityIds = {"second_cash"}; }, 3000,
       1000, 1500, 2500, 0, std::nullopt},
      {"account floor", [](ExpenseWithdrawalPolicy& p) { p.minimumCashByAccountId.insertOrAssign("first", 4500); },
       5000, 0, 1000, 4500, 0, shortfall("requested=1000.0 funded=500.0 remaining=500.0")},
      // Each account could give 1,000, but after the first share nothing is above the minimum.
      {"minimum total cash", [](ExpenseWithdrawalPolicy& p) { p.minimumTotalCash = 3000; }, 2000, 2000, 5000, 1000,
       2000, shortfall("requested=5000.0 funded=1000.0 remaining=4000.0")},
      {"only preferred cash without proportional use",
       [](ExpenseWithdrawalPolicy& p) {
         // Without proportional use, cash that is not preferred stays out of reach: the first
         // account gives its 3,000 and the second keeps its 1,000, although 500 is still unfunded.
         p.allowUseAllCashProportionally = false;
         p.preferredCashEntityIds = {"first_cash"};
       },
       3000, 1000, 3500, 0, 1000, shortfall("requested=3500.0 funded=3000.0 remaining=500.0")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpenseWithdrawalPolicy policy;
    c.configure(policy);
    // An account named "first" yields a cash entry with the id "first_cash"; policies list entries
    // by that id, while the cash floor is keyed by the account's own id.
    const auto runner = makeWithdrawalRunner(
        {.cashAccounts = {cashAccount("first", c.firstBalance), cashAccount("second", c.secondBalance)},
         .policy = policy});
    RunState state = seededRunState(*runner, false);

    // The failure is compared before the balances, but both are checked in each case: a draw that
    // falls short must still have taken what it could.
    EXPECT_EQ(withdraw(*runner, state, c.amount), c.failure);
    EXPECT_DOUBLE_EQ(valueOf(state, "first_cash"), c.firstAfter);
    EXPECT_DOUBLE_EQ(valueOf(state, "second_cash"), c.secondAfter);
  }
}

// The set-up's own rule finds its ids by the numbers it gave them: it draws on the income pool,
// which the run enters itself, passes over a numbered id whose entry the run removed, and draws
// once on ids listed twice. A copy of the rule, which the set-up did not number, is refused.
TEST(WithdrawalWaterfallTest, TheSetUpsRuleDrawsByItsNumbersAndACopyOfItIsRefused) {
  struct Case {
    const char* name;
    std::function<void(ExpenseWithdrawalPolicy&)> configure;
    bool removeFirstCash;
    double amount;
    double poolAfter;
    // Not checked when the first entry is removed; those cases hold -1 here.
    double firstAfter;
    double secondAfter;
  };
  const Case cases[] = {
      {"preferred cash, one of it entered by the run",
       [](ExpenseWithdrawalPolicy& p) {
         // The pool gives its 300 and the second account 900 of the 1,200, leaving 100. The first
         // account is not preferred, so it keeps its 1,000.
         p.allowUseAllCashProportionally = false;
         p.preferredCashEntityIds = {"income_pool", "second_cash"};
       },
       false, 1200, 0, 1000, 100},
      {"preferred cash the run removed is passed over",
       [](ExpenseWithdrawalPolicy& p) {
         // The first entry is gone, so the second pays the whole 500. The pool is not listed and
         // keeps its 300.
         p.allowUseAllCashProportionally = false;
         p.preferredCashEntityIds = {"first_cash", "second_cash"};
       },
       true, 500, 300, -1, 500},
      // Cash outside any account goes first.
      {"account order listing an account and a holding twice each",
       [](ExpenseWithdrawalPolicy& p) {
         // Of the 1,500 the pool pays 300, the account "second" its 1,000 and "first_cash" the
         // last 200, leaving 800. The list mixes an account id with an entry id, and the repeats
         // must add nothing to what either can give.
         p.withdrawStrategy = ByAccountOrderWithdrawStrategy{{"second", "first_cash", "second", "first_cash"}};
       },
       false, 1500, 0, 800, 0},
      {"account order passes over a holding the run removed",
       [](ExpenseWithdrawalPolicy& p) {
         // The pool pays 300 and the account "second" the other 200, leaving 800; the missing
         // entry listed ahead of it must not stop the draw.
         p.withdrawStrategy = ByAccountOrderWithdrawStrategy{{"first_cash", "second"}};
       },
       true, 500, 0, -1, 800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpenseWithdrawalPolicy policy;
    c.configure(policy);
    const auto runner = makeWithdrawalRunner(
        {.cashAccounts = {cashAccount("first", 1000), cashAccount("second", 1000)}, .policy = policy});
    // Held by reference on purpose: the set-up tells its own rule from an equal copy, as the two
    // assertions below show, so a rule held by value here would be refused like `copy`.
    const WithdrawalRule& setUpRule = runner->setup().withdrawalRuleFor(ExpenseType::livingExpense);
    const WithdrawalRule copy = setUpRule;
    ASSERT_NE(runner->setup().numberedWithdrawalRuleFor(setUpRule), nullptr);
    ASSERT_EQ(runner->setup().numberedWithdrawalRuleFor(copy), nullptr);
    // Makes a fresh state for each of the two calls, so that the refused rule meets the same
    // entries as the accepted one and not balances already drawn down.
    const auto seeded = [&] {
      RunState state = seededRunState(*runner, false);
      // Entered after seeding, as an entry that no account of the set-up brings with it. A rule
      // that could find just the accounts' own entries would miss it.
      enterById(state.entities, "income_pool", holding(EntityType::cash, "income_pool", 300, Frequency::monthly));
      if (c.removeFirstCash) state.entities.erase(*handleById(state.entities, "first_cash"));
      return state;
    };
    RunState state = seeded();
    deductByPolicy(*runner, state, when, c.amount, runner->setup().withdrawalPolicy(), setUpRule, {});
    EXPECT_DOUBLE_EQ(valueOf(state, "income_pool"), c.poolAfter);
    if (!c.removeFirstCash) {
      EXPECT_DOUBLE_EQ(valueOf(state, "first_cash"), c.firstAfter);
    }
    EXPECT_DOUBLE_EQ(valueOf(state, "second_cash"), c.secondAfter);

    RunState copysState = seeded();
    // The copy has the same contents and the same money to draw on, so the throw can come from
    // nothing but the rule not being the set-up's own.
    EXPECT_THROW(deductByPolicy(*runner, copysState, when, c.amount, runner->setup().withdrawalPolicy(), copy, {}),
                 UnroutedRuleError);
  }
}

// The household has no accounts, so nothing can be funded and the whole request is left over. That
// puts the limit itself to the test: 0.01 left over passes, 0.02 throws.
TEST(WithdrawalWaterfallTest, AnythingUpToACentCountsAsFunded) {
  const auto runner = makeWithdrawalRunner({});
  RunState state = seededRunState(*runner, false);
  EXPECT_EQ(withdraw(*runner, state, 0.01), std::nullopt);
  EXPECT_EQ(withdraw(*runner, state, 0.02), shortfall("requested=0.02 funded=0.0 remaining=0.02"));
}

// A withdrawal starts from the balances of the state it is given, whatever withdrawal came before
// on another state with its cash in the same places.
TEST(WithdrawalWaterfallTest, EachWithdrawalWorksFromItsOwnStatesBalances) {
  // Both runs have entries of the same names in the same places but in different proportions.
  // Shares kept from the first draw would split the 150 as 3 to 1, 112.50 and 37.50, where its own
  // balances of 100 each ask for 75 and 75, leaving 25.
  const auto large = makeWithdrawalRunner({.cashAccounts = {cashAccount("first", 3000), cashAccount("second", 1000)}});
  RunState largeState = seededRunState(*large, false);
  const auto small = makeWithdrawalRunner({.cashAccounts = {cashAccount("first", 100), cashAccount("second", 100)}});
  RunState smallState = seededRunState(*small, false);

  EXPECT_EQ(withdraw(*large, largeState, 2000), std::nullopt);
  EXPECT_EQ(withdraw(*small, smallState, 150), std::nullopt);
  EXPECT_DOUBLE_EQ(valueOf(smallState, "first_cash"), 25);
  EXPECT_DOUBLE_EQ(valueOf(smallState, "second_cash"), 25);
  EXPECT_DOUBLE_EQ(valueOf(largeState, "first_cash"), 1500);
  EXPECT_DOUBLE_EQ(valueOf(largeState, "second_cash"), 500);

  // A third run with one cash entry instead of two: nothing of the second entry from the draws
  // before may count here, so the entry pays the full 150.
  const auto single = makeWithdrawalRunner({.cashAccounts = {cashAccount("only", 300)}});
  RunState singleState = seededRunState(*single, false);
  EXPECT_EQ(withdraw(*single, singleState, 150), std::nullopt);
  EXPECT_DOUBLE_EQ(valueOf(singleState, "only_cash"), 150);
}

// A copy of the state, as a settlement preview makes, keeps the balances it was made with, however
// often the run draws afterwards.
TEST(WithdrawalWaterfallTest, DrawsLeaveEveryCopyOfTheStateAsItWas) {
  // One copy is made before any draw and one between draws, because a state that has already been
  // drawn on must be just as independent of its copies as a fresh one. The three draws of 100
  // leave 700 in the state, while the copies stay at 1,000 and 800.
  const auto runner = makeWithdrawalRunner({.cashAccounts = {cashAccount("bank", 1000)}});
  RunState state = seededRunState(*runner, false);
  const RunState atStart = state;
  EXPECT_EQ(withdraw(*runner, state, 100), std::nullopt);
  EXPECT_EQ(withdraw(*runner, state, 100), std::nullopt);
  const RunState afterTwo = state;
  EXPECT_EQ(withdraw(*runner, state, 100), std::nullopt);

  EXPECT_DOUBLE_EQ(valueOf(state, "bank_cash"), 700);
  EXPECT_DOUBLE_EQ(valueOf(afterTwo, "bank_cash"), 800);
  EXPECT_DOUBLE_EQ(valueOf(atStart, "bank_cash"), 1000);
}

// The pool is entered after the IRA's cash, so drawing in the order of entry would start with the
// IRA. The IRA lists no owner and is open to draws. Of the 800 the pool pays its 500 first and the
// IRA the other 300; a split by balances would have left money in the pool.
TEST(WithdrawalWaterfallTest, PlainCashGoesBeforeRetirementCashWhereverTheMapHoldsIt) {
  const auto runner = makeWithdrawalRunner(
      {.investmentAccounts = {ownedAccount("ira", T::traditionalIRA, {{EntityType::cash, 1.0}}, 1000, {})}});
  RunState state = seededRunState(*runner, false);
  enterById(state.entities, "income_pool", holding(EntityType::cash, "income_pool", 500, Frequency::monthly));

  EXPECT_EQ(withdraw(*runner, state, 800), std::nullopt);
  EXPECT_DOUBLE_EQ(valueOf(state, "income_pool"), 0);
  EXPECT_DOUBLE_EQ(valueOf(state, "ira_cash_0"), 700);
}

// Two taxable accounts: "mixed" (stock 1,000, bond 1,000) and "bonds" (bond 500); no cash.
class SaleOrderTest : public ::testing::Test {
 protected:
  // `configure` runs after the sell order is set, so a test may replace that too. Entry ids
  // combine the account, the type and the position in the allocation list: the second half of
  // "mixed" is "mixed_bond_1".
  testing::TestRun makeRunner(const std::function<void(ExpenseWithdrawalPolicy&)>& configure) {
    ExpenseWithdrawalPolicy policy;
    policy.nonCashSellOrder = {EntityType::bond, EntityType::stock};
    configure(policy);
    return makeWithdrawalRunner(
        {.investmentAccounts = {ownedAccount("mixed", T::taxableInvestment,
                                             {{EntityType::stock, 0.5}, {EntityType::bond, 0.5}}, 2000, {}),
                                ownedAccount("bonds", T::taxableInvestment, {{EntityType::bond, 1.0}}, 500, {})},
         .policy = policy});
  }
};

// The sell order puts bonds first across accounts, not account by account. The bonds total 1,500,
// so a sale of 1,200 takes 80% of each: 800 of 1,000 and 400 of 500.
TEST_F(SaleOrderTest, SellsEveryBondProRataBeforeAnyStock) {
  const auto runner = makeRunner([](ExpenseWithdrawalPolicy&) {});
  RunState state = seededRunState(*runner, false);
  BucketAmounts accumulator;

  EXPECT_EQ(withdraw(*runner, state, 1200, &accumulator), std::nullopt);
  EXPECT_DOUBLE_EQ(valueOf(state, "mixed_bond_1"), 200);
  EXPECT_DOUBLE_EQ(valueOf(state, "bonds_bond_0"), 100);
  EXPECT_DOUBLE_EQ(valueOf(state, "mixed_stock_0"), 1000);

  // The bonds have 300 left between them, so they are sold out and the stock pays the other 200.
  // The accumulator is passed in again and adds up over both draws: 1,200 + 500 = 1,700, under the
  // one bucket both accounts belong to.
  EXPECT_EQ(withdraw(*runner, state, 500, &accumulator), std::nullopt);
  EXPECT_DOUBLE_EQ(valueOf(state, "mixed_bond_1"), 0);
  EXPECT_DOUBLE_EQ(valueOf(state, "bonds_bond_0"), 0);
  EXPECT_DOUBLE_EQ(valueOf(state, "mixed_stock_0"), 800);
  EXPECT_EQ(accumulator.keys(), std::vector<Bucket>{Bucket::taxable});
  EXPECT_DOUBLE_EQ(*accumulator.find(Bucket::taxable), 1700);
}

// There is no cash in this household, so with sales forbidden nothing at all is funded, although
// 2,500 of holdings is there.
TEST_F(SaleOrderTest, NothingIsSoldWhenTheRuleForbidsSales) {
  const auto runner = makeRunner([](ExpenseWithdrawalPolicy& p) { p.allowSellNonCashIfInsufficient = false; });
  RunState state = seededRunState(*runner, false);
  EXPECT_EQ(withdraw(*runner, state, 100), shortfall("requested=100.0 funded=0.0 remaining=100.0"));
  EXPECT_DOUBLE_EQ(valueOf(state, "mixed_bond_1"), 1000);
}

// Each case sells 600 of a stock worth 1,000, so 60% of the basis goes with it. A basis of 400
// gives up 240, for a gain of 360 with 160 of basis left; a basis of 1,500 gives up 900, for a
// loss of 300 with 600 left. The lots then decide how that gain is split.
TEST(WithdrawalWaterfallTest, SaleRealisesGainsSplitByHoldingPeriod) {
  struct Case {
    const char* name;
    double basis;
    double shortTermHeld;
    double longTermHeld;
    // Gains expected for each holding period. With 200 held long-term, the 600 sold is 200 of
    // long-term value and 400 of short-term, so the gain of 360 splits into 120 and 240.
    double shortTermGain;
    double longTermGain;
    double basisLeft;
  };
  const Case cases[] = {
      {"long-term value is sold first", 400, 200, 800, 0, 360, 160},
      {"the gain follows the lots sold", 400, 800, 200, 240, 120, 160},
      {"a loss is a negative gain", 1500, 0, 1000, 0, -300, 600},
  };
  const std::string stock = "brokerage_stock_0";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto runner =
        makeWithdrawalRunner({.investmentAccounts = {ownedAccount("brokerage", T::taxableInvestment,
                                                                  {{EntityType::stock, 1.0}}, 1000, {})}});
    RunState state = seededRunState(*runner, true);
    setCostBasisOf(state.entities, stock, c.basis);
    // The two amounts held must add up to the stock's value of 1,000, so that ledger and entry
    // agree. The lot of 2029 is more than a year old at `when` and counts as long-term; the lot of
    // January 2031 is under three months old and counts as short-term.
    HoldingPeriodLedger& ledger = ledgerEntryOf(state.entities, stock);
    ledger.addAcquisition(DateTime::utc(2029, 1, 1), when, c.longTermHeld);
    ledger.addAcquisition(DateTime::utc(2031, 1, 1), when, c.shortTermHeld);

    ASSERT_EQ(withdraw(*runner, state, 600), std::nullopt);
    EXPECT_DOUBLE_EQ(valueOf(state, stock), 400);
    EXPECT_NEAR(*costBasisOf(state.entities, stock), c.basisLeft, 1e-9);
    EXPECT_NEAR(ledgerAt(state.entities, stock).totalValue(), 400, 1e-9);

    // What a sale derives has an id made of the holding's id and a suffix. The state is seeded
    // with true here, as in the other test that reads derived entities back.
    const Entity* saleCash = derivedWithId(state, stock + "_cash_from_sale");
    ASSERT_NE(saleCash, nullptr);
    EXPECT_EQ(saleCash->name, "Cash from Sale for Stock");
    EXPECT_DOUBLE_EQ(saleCash->value, 600);
    EXPECT_EQ(saleCash->startDate, when);
    EXPECT_EQ(saleCash->endDate, when);
    EXPECT_EQ(saleCash->eventFrequency, Frequency::oneTime);

    const Entity* shortTerm = derivedWithId(state, stock + "_capital_gain_from_sale_short_term");
    const Entity* longTerm = derivedWithId(state, stock + "_capital_gain_from_sale_long_term");
    // No short-term entity is expected when nothing short-term was sold, rather than one with a
    // value of zero. The long-term one is expected in each case here, with a negative value for
    // the loss.
    EXPECT_EQ(shortTerm != nullptr, c.shortTermGain != 0);
    if (shortTerm) {
      EXPECT_NEAR(shortTerm->value, c.shortTermGain, 1e-9);
    }
    ASSERT_NE(longTerm, nullptr);
    EXPECT_EQ(longTerm->name, "Long-Term Capital Gain from Sale for Stock");
    EXPECT_EQ(longTerm->entityType(), EntityType::capitalGain);
    EXPECT_EQ(longTerm->generatedFrom->id, stock);
    EXPECT_NEAR(longTerm->value, c.longTermGain, 1e-9);

    // The tax records are searched by an id that does not contain the holding's. Without this
    // flag, a missing record would leave the loop with nothing checked and the test would pass.
    bool reported = false;
    for (const TaxableRecord& record : runner->taxProcessorManager().forYear(2031).records()) {
      if (record.id != "agg_capital_gain_from_sale_long_term") continue;
      reported = true;
      EXPECT_NEAR(record.amount, c.longTermGain, 1e-9);
      EXPECT_EQ(record.category, PlanActionCategory::stockGrowth);
      EXPECT_EQ(record.taxTreatment, TaxTreatment::taxable);
    }
    EXPECT_TRUE(reported);
  }
}

// Sales find each holding's cost basis and ledger by its handle, here numbered against the
// entities' order; the ids differ in one character. The second draw sells both
// holdings out, which drops their ledgers; the first is then bought again.
TEST(WithdrawalWaterfallTest, SalesKeepEachHoldingsBasisAndLedgerThroughASellOutAndARebuy) {
  const std::string first = "fund_1_stock_0";
  const std::string second = "fund_2_stock_0";
  const auto runner = makeWithdrawalRunner(
      {.investmentAccounts = {ownedAccount("fund_1", T::taxableInvestment, {{EntityType::stock, 1.0}}, 1000, {}),
                              ownedAccount("fund_2", T::taxableInvestment, {{EntityType::stock, 1.0}}, 1000, {})}});
  // Starts empty instead of from seededRunState, because handles are given out here in the order
  // ids are first asked for: the second fund must be asked for before any entry is made. The
  // seeded entries are then copied in under those handles.
  RunState state;
  fixtureHandleOf(state.entities, second);
  fixtureHandleOf(state.entities, first);
  const RunState seeded = seededRunState(*runner, false);
  for (const auto& [id, entity] : seeded.entities) enterById(state.entities, id, entity);
  // The bases differ, so a basis read or written under the wrong handle shows up as a wrong figure
  // below.
  setCostBasisOf(state.entities, first, 400);
  setCostBasisOf(state.entities, second, 900);
  for (const std::string& id : {first, second}) {
    ledgerEntryOf(state.entities, id).addAcquisition(DateTime::utc(2029, 1, 1), when, 1000);
  }

  // 500 of each: the first keeps 400 - 500 / 1000 * 400 = 200 of basis, the second 900 - 450 = 450.
  ASSERT_EQ(withdraw(*runner, state, 1000), std::nullopt);
  EXPECT_DOUBLE_EQ(*costBasisOf(state.entities, first), 200);
  EXPECT_DOUBLE_EQ(*costBasisOf(state.entities, second), 450);
  EXPECT_DOUBLE_EQ(ledgerAt(state.entities, first).totalValue(), 500);
  EXPECT_DOUBLE_EQ(ledgerAt(state.entities, second).totalValue(), 500);

  // Each fund has 500 left, so this draw takes both to zero. The entries stay in the state with a
  // value and basis of zero; it is the ledgers that go.
  ASSERT_EQ(withdraw(*runner, state, 1000), std::nullopt);
  for (const std::string& id : {first, second}) {
    SCOPED_TRACE(id);
    EXPECT_DOUBLE_EQ(valueOf(state, id), 0);
    EXPECT_DOUBLE_EQ(*costBasisOf(state.entities, id), 0);
    EXPECT_FALSE(hasLedger(state.entities, id));
  }

  // Bought again for 1,000 on a basis of 500: selling 400 leaves 500 - 400 / 1000 * 500 = 300.
  const EntityPtr soldHeld = entityById(state, first);
  // `sold` refers into the entity that `soldHeld` keeps alive, which matters since the next
  // statement replaces the entry under the same id. The cast relies on a seeded stock being a
  // BasicEntity.
  const auto& sold = static_cast<const BasicEntity&>(*soldHeld);
  enterById(state.entities, first, std::make_shared<BasicEntity>(sold.copyWith({.value = 1000})));
  setCostBasisOf(state.entities, first, 500);
  ledgerEntryOf(state.entities, first).addAcquisition(DateTime::utc(2029, 6, 1), when, 1000);
  // The second fund is worth nothing, so the whole 400 comes from the first one. The sale must
  // also not bring back a ledger for the fund that stays sold out.
  ASSERT_EQ(withdraw(*runner, state, 400), std::nullopt);
  EXPECT_DOUBLE_EQ(valueOf(state, first), 600);
  EXPECT_DOUBLE_EQ(*costBasisOf(state.entities, first), 300);
  EXPECT_DOUBLE_EQ(ledgerAt(state.entities, first).totalValue(), 600);
  EXPECT_FALSE(hasLedger(state.entities, second));
}

// The account decides both what a sale's gain is for tax and whether the proceeds are a
// distribution: only a pre-tax account's sale is one, and only a taxable account taxes the gain.
TEST(WithdrawalWaterfallTest, TheAccountDecidesHowASaleIsTaxed) {
  // The sale is the same in each case, 600 out of 1,000 on a basis of 400; just the account type
  // differs. None of the accounts lists an owner, so both retirement accounts are open to the
  // draw.
  const struct {
    T type;
    TaxTreatment gainTreatment;
    double distributed;
  } cases[] = {
      {T::taxableInvestment, TaxTreatment::taxable, 0},
      {T::traditionalIRA, TaxTreatment::taxFree, 600},
      {T::rothIRA, TaxTreatment::taxFree, 0},
  };
  const std::string stock = "account_stock_0";
  for (const auto& c : cases) {
    SCOPED_TRACE(textForm(c.type));
    const auto runner = makeWithdrawalRunner(
        {.investmentAccounts = {ownedAccount("account", c.type, {{EntityType::stock, 1.0}}, 1000, {})}});
    RunState state = seededRunState(*runner, false);
    setCostBasisOf(state.entities, stock, 400);

    ASSERT_EQ(withdraw(*runner, state, 600), std::nullopt);
    // Each case has a runner of its own, so the year's totals begin at zero and hold this one
    // sale.
    TaxProcessor& year = runner->taxProcessorManager().forYear(2031);
    EXPECT_DOUBLE_EQ(year.retirementDistributionTotal(), c.distributed);
    bool reported = false;
    for (const TaxableRecord& record : year.records()) {
      if (record.id != "agg_capital_gain_from_sale_long_term") continue;
      reported = true;
      // Sold without a ledger, the whole gain is long-term: 600 less 600 / 1,000 of the 400 basis.
      EXPECT_NEAR(record.amount, 360, 1e-9);
      EXPECT_EQ(record.taxTreatment, c.gainTreatment);
    }
    EXPECT_TRUE(reported);
  }
}

// The owner is under age, and in both modes the IRA is the household's one source of money. Both
// modes therefore pay the 800 and book it as a distribution; the mode decides just whether it also
// counts as an early one.
TEST(WithdrawalWaterfallTest, CashFromATraditionalIraIsADistributionPenalisedOnlyWhileGated) {
  for (const Mode mode : {Mode::preTaxWithPenalty, Mode::penaltyFree}) {
    SCOPED_TRACE(textForm(mode));
    ExpenseWithdrawalPolicy policy;
    policy.earlyRetirementWithdrawalMode = mode;
    const auto runner = makeWithdrawalRunner(
        {.investmentAccounts = {ownedAccount("ira", T::traditionalIRA, {{EntityType::cash, 1.0}}, 1000, {"young"})},
         .policy = policy,
         .users = {young}});
    RunState state = seededRunState(*runner, true);

    ASSERT_EQ(withdraw(*runner, state, 800), std::nullopt);
    EXPECT_DOUBLE_EQ(valueOf(state, "ira_cash_0"), 200);
    // The id carries the withdrawal's time in microseconds, so draws on one entry at different
    // times give incomes with different ids.
    const auto* income = dynCast<Income>(
        derivedWithId(state, "ira_cash_0_taxDeferredWithdrawal_" + std::to_string(when.microsecondsSinceEpoch())));
    ASSERT_NE(income, nullptr);
    // The name joins the default label of DistributionLabels to the name of the entry drawn on,
    // and the source name is the default one as well, since the helper passes no labels.
    EXPECT_EQ(income->name, "Tax-Deferred Distribution from Cash");
    EXPECT_EQ(income->sourceName, "taxDeferredWithdrawal");
    EXPECT_EQ(income->type, IncomeType::customIncome);
    EXPECT_DOUBLE_EQ(income->value, 800);

    TaxProcessor& year = runner->taxProcessorManager().forYear(2031);
    EXPECT_DOUBLE_EQ(year.retirementDistributionTotal(), 800);
    // An early distribution is a part of the year's total and not an addition to it: the total is
    // 800 in both modes.
    EXPECT_DOUBLE_EQ(year.earlyDistributionTotal(), mode == Mode::preTaxWithPenalty ? 800 : 0);
    EXPECT_DOUBLE_EQ(runner->taxProcessorManager().creditableDistributions().distributed(
                         2031, HoldingAccounts::placeIn(runner->accounts().accountTypeById, "ira")),
                     800);
  }
}

// A bank account, a brokerage account, and a traditional and a Roth IRA of a 51-year-old.
class GatedWithdrawalTest : public ::testing::Test {
 protected:
  // The mode is set before `configure` runs. The IRA is split evenly, so "ira_cash_0" and
  // "ira_stock_1" hold 500 each, and both retirement accounts name the under-age user as their
  // owner, which is what closes them.
  testing::TestRun makeRunner(Mode mode, const std::function<void(ExpenseWithdrawalPolicy&)>& configure) {
    ExpenseWithdrawalPolicy policy;
    policy.earlyRetirementWithdrawalMode = mode;
    configure(policy);
    return makeWithdrawalRunner(
        {.cashAccounts = {cashAccount("bank", 300)},
         .investmentAccounts = {ownedAccount("brokerage", T::taxableInvestment, {{EntityType::stock, 1.0}}, 500, {}),
                                ownedAccount("ira", T::traditionalIRA,
                                             {{EntityType::cash, 0.5}, {EntityType::stock, 0.5}}, 1000, {"young"}),
                                ownedAccount("roth", T::rothIRA, {{EntityType::cash, 1.0}}, 1000, {"young"})},
         .policy = policy,
         .users = {young}});
  }
};

// The bank's 300 and the brokerage account's 500 make the 800 funded; the 2,000 in the two closed
// accounts is left alone even though the draw then fails.
TEST_F(GatedWithdrawalTest, BlockedModeLeavesRetirementAccountsAloneExceptPreferredCash) {
  const auto runner = makeRunner(Mode::blocked, [](ExpenseWithdrawalPolicy&) {});
  RunState state = seededRunState(*runner, false);
  EXPECT_EQ(withdraw(*runner, state, 1000), shortfall("requested=1000.0 funded=800.0 remaining=200.0"));
  EXPECT_DOUBLE_EQ(valueOf(state, "ira_cash_0"), 500);
  EXPECT_DOUBLE_EQ(valueOf(state, "ira_stock_1"), 500);
  EXPECT_DOUBLE_EQ(valueOf(state, "roth_cash_0"), 1000);

  // Listing the IRA's cash as preferred opens that entry in spite of the mode, and it goes ahead
  // of the bank: 500 from the IRA, then 100 of the bank's 300.
  const auto preferring =
      makeRunner(Mode::blocked, [](ExpenseWithdrawalPolicy& p) { p.preferredCashEntityIds = {"ira_cash_0"}; });
  RunState preferredState = seededRunState(*preferring, false);
  EXPECT_EQ(withdraw(*preferring, preferredState, 600), std::nullopt);
  EXPECT_DOUBLE_EQ(valueOf(preferredState, "ira_cash_0"), 0);
  EXPECT_DOUBLE_EQ(valueOf(preferredState, "bank_cash"), 200);
}

// The open accounts come first with 300 of cash and 500 of stock. The IRA covers the other 700,
// its cash of 500 before 200 of its stock, which leaves 300 there. The Roth IRA stays closed in
// this mode because it is not a pre-tax account.
TEST_F(GatedWithdrawalTest, PreTaxAccountsAreTheLastResortAndRothStaysClosed) {
  const auto runner = makeRunner(Mode::preTaxWithPenalty, [](ExpenseWithdrawalPolicy&) {});
  RunState state = seededRunState(*runner, false);
  BucketAmounts accumulator;

  EXPECT_EQ(withdraw(*runner, state, 1500, &accumulator), std::nullopt);
  EXPECT_DOUBLE_EQ(valueOf(state, "bank_cash"), 0);
  EXPECT_DOUBLE_EQ(valueOf(state, "brokerage_stock_0"), 0);
  EXPECT_DOUBLE_EQ(valueOf(state, "ira_cash_0"), 0);
  EXPECT_DOUBLE_EQ(valueOf(state, "ira_stock_1"), 300);
  EXPECT_DOUBLE_EQ(valueOf(state, "roth_cash_0"), 1000);
  // The IRA's cash is counted as tax-deferred and not as cash: the bucket follows the account, not
  // the type of the entry.
  EXPECT_EQ(accumulator.keys(), (std::vector<Bucket>{Bucket::cash, Bucket::taxable, Bucket::taxDeferred}));
  EXPECT_DOUBLE_EQ(*accumulator.find(Bucket::cash), 300);
  EXPECT_DOUBLE_EQ(*accumulator.find(Bucket::taxable), 500);
  EXPECT_DOUBLE_EQ(*accumulator.find(Bucket::taxDeferred), 700);
}

// The IRA stands before the bank in the list but is closed by age, so it is put off until the open
// accounts are used up. The 900 is made up of 200 from the pool, 300 from the bank and 400 of the
// IRA's cash. The next draw finds 100 of cash and 500 of stock in the IRA, hence the 600 funded.
TEST_F(GatedWithdrawalTest, AccountOrderDrawsPoolThenListedAccountsThenDeferredOnes) {
  const auto runner = makeRunner(Mode::preTaxWithPenalty, [](ExpenseWithdrawalPolicy& p) {
    p.withdrawStrategy = ByAccountOrderWithdrawStrategy{{"roth", "ira", "bank"}};
  });
  RunState state = seededRunState(*runner, false);
  enterById(state.entities, "income_pool", holding(EntityType::cash, "income_pool", 200, Frequency::monthly));

  EXPECT_EQ(withdraw(*runner, state, 900), std::nullopt);
  EXPECT_DOUBLE_EQ(valueOf(state, "income_pool"), 0);
  EXPECT_DOUBLE_EQ(valueOf(state, "bank_cash"), 0);
  EXPECT_DOUBLE_EQ(valueOf(state, "ira_cash_0"), 100);
  EXPECT_DOUBLE_EQ(valueOf(state, "roth_cash_0"), 1000);
  // The brokerage account is not listed, so it is never used.
  EXPECT_EQ(withdraw(*runner, state, 1000),
            shortfall("requested=1000.0 funded=600.0 remaining=400.0", "byAccountOrder"));
  EXPECT_DOUBLE_EQ(valueOf(state, "brokerage_stock_0"), 500);
}

// Uses the strategy's default bucket order. The bank pays 300 and the brokerage account 500, so
// just 200 is left for the IRA, taken from its cash. The Roth IRA stays closed, so its place in
// the order makes no difference.
TEST_F(GatedWithdrawalTest, TaxBucketOrderDefersPreTaxAccountsBehindEveryBucket) {
  const auto runner = makeRunner(
      Mode::preTaxWithPenalty, [](ExpenseWithdrawalPolicy& p) { p.withdrawStrategy = ByTaxBucketWithdrawStrategy{}; });
  RunState state = seededRunState(*runner, false);

  EXPECT_EQ(withdraw(*runner, state, 1000), std::nullopt);
  EXPECT_DOUBLE_EQ(valueOf(state, "bank_cash"), 0);
  EXPECT_DOUBLE_EQ(valueOf(state, "brokerage_stock_0"), 0);
  EXPECT_DOUBLE_EQ(valueOf(state, "ira_cash_0"), 300);
  EXPECT_DOUBLE_EQ(valueOf(state, "roth_cash_0"), 1000);
}

// The pool belongs to no account, so it has no place in the order by itself and goes in just ahead
// of the cash bucket. Here that is after the taxable one: 1,000 from the stock, 500 from the pool
// and 300 from the bank.
TEST(WithdrawalWaterfallTest, TaxBucketOrderPutsThePoolRightBeforeCashAccounts) {
  ExpenseWithdrawalPolicy policy;
  policy.withdrawStrategy =
      ByTaxBucketWithdrawStrategy{{WithdrawalAccountBucket::taxable, WithdrawalAccountBucket::cash}};
  const auto runner = makeWithdrawalRunner(
      {.cashAccounts = {cashAccount("bank", 1000)},
       .investmentAccounts = {ownedAccount("brokerage", T::taxableInvestment, {{EntityType::stock, 1.0}}, 1000, {}),
                              ownedAccount("ira", T::traditionalIRA, {{EntityType::cash, 1.0}}, 1000, {})},
       .policy = policy});
  RunState state = seededRunState(*runner, false);
  enterById(state.entities, "income_pool", holding(EntityType::cash, "income_pool", 500, Frequency::monthly));

  EXPECT_EQ(withdraw(*runner, state, 1800), std::nullopt);
  EXPECT_DOUBLE_EQ(valueOf(state, "brokerage_stock_0"), 0);
  EXPECT_DOUBLE_EQ(valueOf(state, "income_pool"), 0);
  EXPECT_DOUBLE_EQ(valueOf(state, "bank_cash"), 700);
  // The tax-deferred bucket is not in the order, so the IRA is never used.
  EXPECT_EQ(withdraw(*runner, state, 1000), shortfall("requested=1000.0 funded=700.0 remaining=300.0", "byTaxBucket"));
  EXPECT_DOUBLE_EQ(valueOf(state, "ira_cash_0"), 1000);
}

// The targets of a tax-bucket order are kept from one withdrawal to the next; an account that
// opens in between must be drawn on from then on. Born in January 1980, she may draw on her IRA
// from July 1, 2039.
TEST(WithdrawalWaterfallTest, TaxBucketOrderDrawsOnAnAccountFromTheDayItOpens) {
  ExpenseWithdrawalPolicy policy;
  policy.withdrawStrategy =
      ByTaxBucketWithdrawStrategy{{WithdrawalAccountBucket::taxDeferred, WithdrawalAccountBucket::cash}};
  const auto runner = makeWithdrawalRunner(
      {.cashAccounts = {cashAccount("bank", 1000)},
       .investmentAccounts = {ownedAccount("ira", T::traditionalIRA, {{EntityType::cash, 1.0}}, 1000, {"young"})},
       .policy = policy,
       .users = {young}});
  RunState state = seededRunState(*runner, false);
  // Takes the rule from the test's own policy, not from the set-up; this order names buckets and
  // no entry ids. The time is a parameter because the IRA's opening depends on the date.
  const auto withdrawAt = [&](const DateTime& time) {
    deductByPolicy(*runner, state, time, 300, policy, policy.ruleFor(ExpenseType::livingExpense));
  };

  withdrawAt(DateTime::utc(2039, 6, 30, 12));
  EXPECT_DOUBLE_EQ(valueOf(state, "bank_cash"), 700);
  EXPECT_DOUBLE_EQ(valueOf(state, "ira_cash_0"), 1000);
  // A second draw before the opening, on the same day, where the order found by the first one
  // still holds. The draw after it falls on the next day, when that order would wrongly pass over
  // the IRA again.
  withdrawAt(DateTime::utc(2039, 6, 30, 18));
  EXPECT_DOUBLE_EQ(valueOf(state, "bank_cash"), 400);
  withdrawAt(DateTime::utc(2039, 7, 1, 12));
  EXPECT_DOUBLE_EQ(valueOf(state, "bank_cash"), 400);
  EXPECT_DOUBLE_EQ(valueOf(state, "ira_cash_0"), 700);
}

// A tax-bucket order of the taxable bucket over one brokerage account holding a stock of 1,000.
TestRun taxableBucketRunner() {
  ExpenseWithdrawalPolicy policy;
  policy.withdrawStrategy = ByTaxBucketWithdrawStrategy{{WithdrawalAccountBucket::taxable}};
  return makeWithdrawalRunner(
      {.investmentAccounts = {ownedAccount("brokerage", T::taxableInvestment, {{EntityType::stock, 1.0}}, 1000, {})},
       .policy = policy});
}

// The accounts' entries are kept with the targets of a tax-bucket order from one withdrawal to the
// next; a holding entered into an account in between is drawn on from then on. The stock pays 300
// of its 1,000, then its other 700 of the next 900, and the new bond the last 200.
TEST(WithdrawalWaterfallTest, TaxBucketOrderDrawsOnAHoldingEnteredIntoAnAccountBetweenWithdrawals) {
  const auto runner = taxableBucketRunner();
  RunState state = seededRunState(*runner, false);

  ASSERT_EQ(withdraw(*runner, state, 300), std::nullopt);
  EXPECT_DOUBLE_EQ(valueOf(state, "brokerage_stock_0"), 700);
  // Ties the new id to the brokerage account before the entry is made. The bucket order reaches
  // holdings through their accounts, so the bond has to be known as part of one.
  runner->entityAccountResolver().registerEntityAccount("brokerage_bond_1", "brokerage");
  enterById(state.entities, "brokerage_bond_1",
            holding(EntityType::bond, "brokerage_bond_1", 1000, Frequency::monthly));

  ASSERT_EQ(withdraw(*runner, state, 900), std::nullopt);
  EXPECT_DOUBLE_EQ(valueOf(state, "brokerage_stock_0"), 0);
  EXPECT_DOUBLE_EQ(valueOf(state, "brokerage_bond_1"), 800);
}

// The accounts' entries are kept with the targets of a tax-bucket order from one withdrawal to the
// next, but each withdrawal shares its sale among them by their values as they stand then. The
// stocks of 1,000 each pay 100 each of the first 200; after the first grows to 1,800, they pay
// 1,800 / 2,700 and 900 / 2,700 of the next 270: 180 and 90.
TEST(WithdrawalWaterfallTest, TaxBucketOrderSellsKeptHoldingsInProportionToTheirValuesAtEachWithdrawal) {
  const auto runner = taxableBucketRunner();
  RunState state = seededRunState(*runner, false);
  runner->entityAccountResolver().registerEntityAccount("brokerage_stock_1", "brokerage");
  // The new stock matches the first in type and value, so the first draw has to split evenly
  // between them.
  enterById(state.entities, "brokerage_stock_1",
            holding(EntityType::stock, "brokerage_stock_1", 1000, Frequency::monthly));

  ASSERT_EQ(withdraw(*runner, state, 200), std::nullopt);
  EXPECT_DOUBLE_EQ(valueOf(state, "brokerage_stock_0"), 900);
  EXPECT_DOUBLE_EQ(valueOf(state, "brokerage_stock_1"), 900);
  // Changes the value in place, with no entry added or removed. A set of kept entries is therefore
  // still right while shares worked out from the earlier values are not: an even split would take
  // 135 from each.
  state.entities.setValue(*handleById(state.entities, "brokerage_stock_0"), 1800);

  ASSERT_EQ(withdraw(*runner, state, 270), std::nullopt);
  EXPECT_DOUBLE_EQ(valueOf(state, "brokerage_stock_0"), 1620);
  EXPECT_DOUBLE_EQ(valueOf(state, "brokerage_stock_1"), 810);
}

// An empty cash entry gives nothing, but one the run has not valued up to the withdrawal is valued
// up to it first, so that its next interest runs from the withdrawal on; the stock pays the 300.
TEST(WithdrawalWaterfallTest, AnEmptyCashEntryIsValuedUpToTheWithdrawalItPassesOver) {
  const DateTime monthBefore = DateTime::utc(2031, 2, 28, 23, 59, 59, 555);
  // One entry is already valued up to the withdrawal and one is a month behind. Both must end at
  // the same date, so being passed over for having no money does not leave an entry behind.
  for (const DateTime& valuedAt : {when, monthBefore}) {
    SCOPED_TRACE(valuedAt.toIso8601String());
    ExpenseWithdrawalPolicy policy;
    // Cash is put before the taxable bucket so that the draw comes to the empty entry first and
    // has to move on to the stock.
    policy.withdrawStrategy =
        ByTaxBucketWithdrawStrategy{{WithdrawalAccountBucket::cash, WithdrawalAccountBucket::taxable}};
    const auto runner = makeWithdrawalRunner(
        {.cashAccounts = {cashAccount("bank", 0)},
         .investmentAccounts = {ownedAccount("brokerage", T::taxableInvestment, {{EntityType::stock, 1.0}}, 1000, {})},
         .policy = policy});
    RunState state = seededRunState(*runner, false);
    setLastValuedOf(state.entities, "bank_cash", valuedAt);

    ASSERT_EQ(withdraw(*runner, state, 300), std::nullopt);
    EXPECT_EQ(valueOf(state, "bank_cash"), 0);
    EXPECT_DOUBLE_EQ(valueOf(state, "brokerage_stock_0"), 700);
    ASSERT_NE(lastValuedOf(state.entities, "bank_cash"), nullptr);
    EXPECT_EQ(*lastValuedOf(state.entities, "bank_cash"), when);
  }
}

// The drawing order of a tax-bucket order is kept from one withdrawal to the next on a thread; a
// new order, or a run whose accounts table lists its accounts otherwise, must not reuse it.
TEST(WithdrawalWaterfallTest, EachTaxBucketOrderAndAccountsTableDrawsInItsOwnOrder) {
  using B = WithdrawalAccountBucket;
  // The accounts are shared by the cases, and neither lists an owner, so the Roth IRA is open. A
  // draw of 1,500 empties the account that goes first and takes 500 from the other, so the
  // balances show which one led.
  const auto brokerage = ownedAccount("brokerage", T::taxableInvestment, {{EntityType::stock, 1.0}}, 1000, {});
  const auto roth = ownedAccount("roth", T::rothIRA, {{EntityType::cash, 1.0}}, 1000, {});
  const struct {
    const char* name;
    std::vector<InvestmentAccountPtr> accounts;
    std::vector<B> order;
    double brokerageAfter;
    double rothAfter;
  } cases[] = {
      {"tax-free first", {brokerage, roth}, {B::taxFree, B::taxable}, 500, 0},
      {"taxable first", {brokerage, roth}, {B::taxable, B::taxFree}, 0, 500},
      {"taxable first, the table listing the Roth first", {roth, brokerage}, {B::taxable, B::taxFree}, 0, 500},
      {"tax-free first, the table listing the Roth first", {roth, brokerage}, {B::taxFree, B::taxable}, 500, 0},
  };
  // The cases run one after another on one thread, and their sequence matters: from the first to
  // the second just the bucket order changes, from the second to the third just the accounts
  // table, then the bucket order again. Each draw thus follows one whose kept order could be
  // mistaken for its own.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpenseWithdrawalPolicy policy;
    policy.withdrawStrategy = ByTaxBucketWithdrawStrategy{c.order};
    const auto runner = makeWithdrawalRunner({.investmentAccounts = c.accounts, .policy = policy});
    RunState state = seededRunState(*runner, false);
    ASSERT_EQ(withdraw(*runner, state, 1500), std::nullopt);
    EXPECT_DOUBLE_EQ(valueOf(state, "brokerage_stock_0"), c.brokerageAfter);
    EXPECT_DOUBLE_EQ(valueOf(state, "roth_cash_0"), c.rothAfter);
  }
}

}  // namespace
}  // namespace kestrova::engine
