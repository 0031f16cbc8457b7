/*
 * Drives the cash policy through its phases on small households and checks balances, returned
 * effects and errors. The policies share checking as their cash, with a floor of 10,000 when they
 * sell and a ceiling of 20,000 when they invest, so expected amounts follow from those two limits.
 * Each test builds a runner from a household and a policy, seeds a state, runs one phase and reads
 * the entries by id. Runner and state are built anew for each case, because a pass changes the
 * state and can record taxes or contributions in the run.
 */
#include "engine/runner/events/cash_policy_execution.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "engine/base/errors.h"
#include "engine/runner/events/annual_contribution_limit.h"
#include "engine/runner/loop/auto_investment_test_support.h"
#include "engine/runner/state/run_entities_test_support.h"

namespace kestrova::engine {
namespace {

using namespace testing;
using T = InvestmentAccountType;
using Phase = CashPolicyPhase;

const DateTime when = DateTime::utc(2025, 3, 31, 23, 59, 59, 558);
const UserProfile ann{"ann", std::nullopt, 1973, 5};
// 51 in 2031 and 45 now: her retirement accounts stay closed.
const UserProfile young{"young", std::nullopt, 1980, 1};
// Old enough that the early-withdrawal gate leaves the IRA open, so its stock can be sold.
const UserProfile retired{"retired", std::nullopt, 1950, 1};

// A single stock target with weight 1 puts the whole balance into one holding, which the tests
// read as the account's id followed by _stock_0.
InvestmentAccountPtr stockAccount(const std::string& id, T type, double balance, std::vector<std::string> owners = {}) {
  return ownedAccount(id, type, {{EntityType::stock, 1.0}}, balance, std::move(owners));
}

// Keeps at least 10,000 by selling the brokerage's stock into checking.
CashRangePolicy restoringPolicy(std::vector<std::string> sellAccountIds = {"brokerage"}) {
  CashRangePolicy policy;
  policy.minimum = 10'000;
  policy.shortfallAction = CashShortfallAction::sellInvestments;
  policy.sellAccountIds = std::move(sellAccountIds);
  policy.cashEntityId = "checking_cash";
  return policy;
}

// Invests cash above 20,000 from checking into `accountId`.
CashRangePolicy investingPolicy(const std::string& accountId) {
  CashRangePolicy policy;
  policy.maximum = 20'000;
  policy.surplusAction = CashSurplusAction::invest;
  policy.cashEntityId = "checking_cash";
  policy.investmentAccountId = accountId;
  return policy;
}

// Checking is 4,000 short of the minimum and the brokerage can give 3,000, so 1,000 stays unmet.
// The strict policy turns that gap into an error, while the lenient one returns normally.
TEST(CashPolicyExecutionTest, RestoreSellsSaleAccountsUpToTheShortfall) {
  const TestHousehold household{.cashAccounts = {cashAccount("checking", 6000)},
                                .investmentAccounts = {stockAccount("brokerage", T::taxableInvestment, 3000)}};
  for (const bool strict : {false, true}) {
    SCOPED_TRACE(strict ? "strict minimum" : "lenient minimum");
    CashRangePolicy policy = restoringPolicy();
    policy.strictMinimum = strict;
    const auto runner = makeInvestingRunner(household, {.cashPolicy = policy});
    RunState state = seededRunState(*runner, false);

    if (strict) {
      try {
        executeCashPolicy(*runner, state, when, Phase::restore, {.keepPeriodDerived = false});
        FAIL() << "expected the unmet minimum to stop the run";
      } catch (const StateError& error) {
        EXPECT_STREQ(error.what(), "Insufficient funds to restore cash policy minimum: 1000.0 unmet");
      }
    } else {
      // Without a recorded basis or lots the whole sale is a long-term gain.
      EXPECT_EQ(executeCashPolicy(*runner, state, when, Phase::restore, {.keepPeriodDerived = false}),
                CashPolicySettlementEffects{.longTermGain = 3000});
    }
    // These balances hold for both policies, because the strict check throws after the sales have
    // been made.
    EXPECT_EQ(valueOf(state, "checking_cash"), 9000.0);
    EXPECT_EQ(valueOf(state, "brokerage_stock_0"), 0.0);
  }
}

TEST(CashPolicyExecutionTest, NothingHappensBeforeToday) {
  const TestHousehold household{.cashAccounts = {cashAccount("checking", 6000)},
                                .investmentAccounts = {stockAccount("brokerage", T::taxableInvestment, 3000)}};
  const auto runner = makeInvestingRunner(household, {.cashPolicy = restoringPolicy()});
  RunState state = seededRunState(*runner, false);
  const DateTime yesterday = DateTime::utc(2024, 12, 31, 23, 59, 59, 558);

  // Cash of 6,000 is below the minimum of 10,000, so the empty result comes from the date and not
  // from the balances.
  const CashPolicyEvaluation evaluation = evaluateCashPolicy(*runner, state, yesterday, Phase::restore);
  EXPECT_EQ(evaluation, (CashPolicyEvaluation{.shortfallAction = CashShortfallAction::doNothing,
                                              .surplusAction = CashSurplusAction::doNothing}));
  // Settlement is the phase that can both sell and invest, so an untouched brokerage shows that
  // neither step ran.
  executeCashPolicy(*runner, state, yesterday, Phase::settlement, {.keepPeriodDerived = false});
  EXPECT_EQ(valueOf(state, "brokerage_stock_0"), 3000.0);
}

// The closed account stands first in the sale order and could cover the whole shortfall of 4,000
// alone. The pass has to step over it and go on to the brokerage instead of stopping there.
TEST(CashPolicyExecutionTest, GatedSaleAccountsAreSkippedEvenAtSettlement) {
  const TestHousehold household{.cashAccounts = {cashAccount("checking", 6000)},
                                .investmentAccounts = {stockAccount("ira", T::traditionalIRA, 5000, {"young"}),
                                                       stockAccount("brokerage", T::taxableInvestment, 3000)},
                                .users = {young}};
  const auto runner = makeInvestingRunner(household, {.cashPolicy = restoringPolicy({"ira", "brokerage"})});
  RunState state = seededRunState(*runner, false);

  executeCashPolicy(*runner, state, when, Phase::settlement, {.keepPeriodDerived = false});

  EXPECT_EQ(valueOf(state, "ira_stock_0"), 5000.0);
  EXPECT_EQ(valueOf(state, "brokerage_stock_0"), 0.0);
  // The brokerage brings 3,000, so cash ends 1,000 below the minimum. This policy is not strict,
  // so the pass still returns.
  EXPECT_EQ(valueOf(state, "checking_cash"), 9000.0);
}

// The shortfall is 4,000. The IRA is sold first for its full 1,000 and the brokerage gives the
// other 3,000, so one pass yields a deferred amount as well as gains.
TEST(CashPolicyExecutionTest, SettlementReportsSaleTaxesAsEffectsInsteadOfRecords) {
  for (const Phase phase : {Phase::settlement, Phase::restore}) {
    SCOPED_TRACE(textForm(phase));
    const TestHousehold household{.cashAccounts = {cashAccount("checking", 6000)},
                                  .investmentAccounts = {stockAccount("ira", T::traditionalIRA, 1000, {"retired"}),
                                                         stockAccount("brokerage", T::taxableInvestment, 3000)},
                                  .users = {retired}};
    const auto runner = makeInvestingRunner(household, {.cashPolicy = restoringPolicy({"ira", "brokerage"})});
    RunState state = seededRunState(*runner, false);
    // A third of the brokerage's value is basis; a third of it was bought less than a year ago.
    setCostBasisOf(state.entities, "brokerage_stock_0", 1000);
    // The two lots add up to the brokerage's value of 3,000, so selling all of it uses up both.
    HoldingPeriodLedger& ledger = ledgerEntryOf(state.entities, "brokerage_stock_0");
    ledger.addAcquisition(DateTime::utc(2020, 1, 1), when, 2000);
    ledger.addAcquisition(DateTime::utc(2025, 2, 1), when, 1000);

    const CashPolicySettlementEffects effects =
        executeCashPolicy(*runner, state, when, phase, {.keepPeriodDerived = false});

    EXPECT_EQ(effects.taxDeferredAmount, 1000.0);
    // The gain is 3,000 less the basis of 1,000, or 2,000. The lot of February 2025 is 1,000 of
    // the 3,000 sold, so a third of the gain is short-term and the other two thirds are long-term.
    EXPECT_NEAR(effects.shortTermGain, 2000.0 / 3, 1e-9);
    EXPECT_NEAR(effects.longTermGain, 4000.0 / 3, 1e-9);
    EXPECT_EQ(valueOf(state, "checking_cash"), 10'000.0);
    // The effects are the same in both phases; what differs is the run's own tax record.
    // Settlement must leave it at 0, or the same sale would be taxed from the record and from the
    // effects.
    const double recorded = runner->taxProcessorManager().forYear(2025).taxableBasisTotal();
    if (phase == Phase::settlement) {
      EXPECT_EQ(recorded, 0.0);
    } else {
      EXPECT_GT(recorded, 0.0);
    }
  }
}

// Looks at the evaluation alone and moves no money, so the household does not need the brokerage
// that the policy names.
TEST(CashPolicyExecutionTest, InflationAdjustedLimitsStepOnJanuaryFirst) {
  const TestHousehold household{.cashAccounts = {cashAccount("checking", 6000)}};
  CashRangePolicy policy = investingPolicy("brokerage");
  policy.isInflationAdjusted = true;
  // A new runner is built for each date, so no result can depend on an earlier evaluation.
  const auto maximumAt = [&](const CashRangePolicy& p, const DateTime& time) {
    const auto runner = makeInvestingRunner(household, {.cashPolicy = p, .inflation = 0.03});
    return *evaluateCashPolicy(*runner, seededRunState(*runner, false), time, Phase::surplus).effectiveMaximum;
  };
  EXPECT_EQ(maximumAt(policy, DateTime::utc(2025, 11, 30)), 20'000.0);
  // One year's step of 3% gives 20,000 * 1.03 = 20,600, with a small allowance for rounding.
  EXPECT_NEAR(maximumAt(policy, DateTime::utc(2026, 1, 31)), 20'600.0, 1e-6);
  // January and November of the same year must agree exactly, which shows that the factor does not
  // creep up from month to month.
  EXPECT_EQ(maximumAt(policy, DateTime::utc(2026, 11, 30)), maximumAt(policy, DateTime::utc(2026, 1, 31)));

  policy.inflationBaseDate = DateTime::utc(2026, 1, 1);
  // With the base date moved into 2026, that year becomes the starting point and its factor is 1,
  // so the limit is back at 20,000.
  EXPECT_EQ(maximumAt(policy, DateTime::utc(2026, 11, 30)), 20'000.0);
}

// The surplus is 25,000 - 20,000 = 5,000, but the plan has room for 2,000. The limited account
// takes the 2,000, and the brokerage, which has no such limit, takes all 5,000.
TEST(CashPolicyExecutionTest, SurplusGoesInLikeAMonthlyInvestmentWithinTheContributionLimit) {
  const TestHousehold household{
      .cashAccounts = {cashAccount("checking", 25'000)},
      .investmentAccounts = {ownedAccount("k401", T::traditional401k, {{EntityType::stock, 1.0}}, 1000, {"ann"}),
                             ownedAccount("brokerage", T::taxableInvestment,
                                          {{EntityType::stock, 0.6}, {EntityType::bond, 0.4}}, 1000, {"ann"})},
      .users = {ann}};
  // Putting the limit straight into the run's cache fixes the room at a round 2,000, so the test
  // does not depend on the limits of a real year.
  const auto limitedTo2000 = [](RunContext& runner) {
    runner.contributionLimitCache().emplace(
        std::make_tuple(2025, runner.setup().owners().require("ann"), RetirementContributionType::traditional401k),
        2000.0);
  };
  // Money moves and effects are returned in both modes. The contribution record is the one thing
  // that should differ.
  for (const bool logActions : {true, false}) {
    SCOPED_TRACE(logActions ? "logged" : "preview");
    const auto runner = makeInvestingRunner(household, {.cashPolicy = investingPolicy("k401")});
    limitedTo2000(*runner);
    RunState state = seededRunState(*runner, false);

    const CashPolicySettlementEffects effects =
        executeCashPolicy(*runner, state, when, Phase::surplus, {.logActions = logActions, .keepPeriodDerived = false});

    EXPECT_EQ(effects, (CashPolicySettlementEffects{.contributionUserId = "ann", .contributionAmount = 2000}));
    EXPECT_EQ(valueOf(state, "k401_stock_0"), 3000.0);
    EXPECT_EQ(valueOf(state, "checking_cash"), 23'000.0);
    // A preview must leave the record empty, or the real pass that follows would find its room
    // already used up.
    EXPECT_EQ(runner->retirementContributionsByYear().contains(2025), logActions);
  }

  const auto runner = makeInvestingRunner(household, {.cashPolicy = investingPolicy("brokerage")});
  // The same limit is set for the same owner, so the full investment below shows that it does not
  // reach a taxable account.
  limitedTo2000(*runner);
  RunState state = seededRunState(*runner, false);
  // Empty effects are expected although 5,000 moves, because a contribution is reported just for
  // accounts with a limit.
  EXPECT_EQ(executeCashPolicy(*runner, state, when, Phase::surplus, {.keepPeriodDerived = false}),
            CashPolicySettlementEffects{});
  // The opening 1,000 and the surplus of 5,000 are both split 60/40, which gives 600 + 3,000 here
  // and 400 + 2,000 for the bond.
  EXPECT_DOUBLE_EQ(valueOf(state, "brokerage_stock_0"), 600 + 3000);
  EXPECT_DOUBLE_EQ(valueOf(state, "brokerage_bond_1"), 400 + 2000);
  EXPECT_EQ(valueOf(state, "checking_cash"), 20'000.0);
}

TEST(CashPolicyExecutionTest, SurplusIsLimitedByFloorsReserveAndPhase) {
  // Each case changes one thing against the same starting point of 25,000 in cash and a ceiling of
  // 20,000, so a result other than 5,000 can be traced to that change.
  struct Case {
    const char* name;
    Phase phase;
    std::function<void(ExpenseWithdrawalPolicy&, CashRangePolicy&)> configure;
    double taxableIncome;
    double invested;
  };
  // The account floor leaves 25,000 - 22,000 = 3,000 and the total minimum leaves 25,000 - 23,000
  // = 2,000. Both are below the surplus of 5,000 and so decide the amount. With the tax reserve,
  // the surplus becomes 25,000 - 2,420 - 20,000 = 2,580.
  const Case cases[] = {
      {"whole surplus", Phase::surplus, [](auto&, auto&) {}, 0, 5000},
      {"account floor", Phase::surplus,
       [](ExpenseWithdrawalPolicy& p, auto&) { p.minimumCashByAccountId.insertOrAssign("checking", 22'000); }, 0, 3000},
      {"minimum total cash", Phase::surplus, [](ExpenseWithdrawalPolicy& p, auto&) { p.minimumTotalCash = 23'000; }, 0,
       2000},
      // 10,000 × 0.22 × 1.1 = 2,420 held back: it shrinks the surplus itself.
      {"tax reserve", Phase::surplus, [](auto&, auto&) {}, 10'000, 2580},
      {"no reserve at settlement", Phase::settlement, [](auto&, auto&) {}, 10'000, 5000},
      {"restore phase does not invest", Phase::restore, [](auto&, auto&) {}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestHousehold household{.cashAccounts = {cashAccount("checking", 25'000)},
                            .investmentAccounts = {stockAccount("brokerage", T::taxableInvestment, 1000)}};
    CashRangePolicy policy = investingPolicy("brokerage");
    // The household and the policy are adjusted before the runner is built from them.
    c.configure(household.policy, policy);
    const auto runner = makeInvestingRunner(household, {.cashPolicy = policy});
    // Income is recorded in the run itself, where the reserve estimate reads the year's taxable
    // basis.
    if (c.taxableIncome > 0) recordTaxableIncome(*runner, when, c.taxableIncome);
    RunState state = seededRunState(*runner, false);

    executeCashPolicy(*runner, state, when, c.phase, {.keepPeriodDerived = false});

    EXPECT_NEAR(valueOf(state, "brokerage_stock_0"), 1000 + c.invested, 1e-9);
    // What the brokerage gains must be exactly what checking loses, and in the restore case both
    // stay as they were.
    EXPECT_NEAR(valueOf(state, "checking_cash"), 25'000 - c.invested, 1e-9);
  }
}

// Covers the ways a configured route can fail: a destination that is not cash, an account the plan
// does not know, a missing source, and a source that belongs to the account being funded.
TEST(CashPolicyExecutionTest, UnusableRoutesFailTheRun) {
  struct Case {
    const char* name;
    CashRangePolicy policy;
    const char* message;
  };
  CashRangePolicy sellsIntoStock = restoringPolicy();
  // This entry exists but holds stock, so the lookup finds it and then refuses it as cash.
  sellsIntoStock.cashEntityId = "brokerage_stock_0";
  const CashRangePolicy unknownSaleAccount = restoringPolicy({"nowhere"});
  const CashRangePolicy unknownAccount = investingPolicy("nowhere");
  CashRangePolicy unknownSource = investingPolicy("brokerage");
  // A missing source gives the same message as an unknown account, because one condition checks
  // both.
  unknownSource.cashEntityId = "missing_cash";
  CashRangePolicy ownCash = investingPolicy("brokerage");
  // The brokerage's targets are stock and then cash, so its cash entry carries the index 1.
  ownCash.cashEntityId = "brokerage_cash_1";
  const Case cases[] = {
      {"destination is stock", sellsIntoStock, "Cash policy destination is not a cash entity: brokerage_stock_0"},
      {"unknown sale account", unknownSaleAccount, "Unknown cash policy sale account: nowhere"},
      {"unknown investment account", unknownAccount, "Cash policy investment route is unavailable"},
      {"unknown source", unknownSource, "Cash policy investment route is unavailable"},
      {"source inside the destination", ownCash, "Cash policy investment destination must differ from source"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cash below the minimum for the policies that restore, above the maximum for those that invest.
    const TestHousehold household{
        .cashAccounts = {cashAccount("checking", c.policy.minimum ? 2000 : 30'000)},
        .investmentAccounts = {ownedAccount("brokerage", T::taxableInvestment,
                                            {{EntityType::stock, 0.5}, {EntityType::cash, 0.5}},
                                            c.policy.minimum ? 4000 : 50'000, {})}};
    const auto runner = makeInvestingRunner(household, {.cashPolicy = c.policy});
    RunState state = seededRunState(*runner, false);
    try {
      // Settlement can sell and invest, so one call serves both kinds of policy. Total cash is
      // 2,000 + 2,000 for those that restore, under 10,000, and 30,000 + 25,000 for those that
      // invest, over 20,000. Without that gap the route would not be looked at and nothing would
      // throw.
      executeCashPolicy(*runner, state, when, Phase::settlement, {.keepPeriodDerived = false});
      FAIL() << "expected " << c.message;
    } catch (const ArgumentError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

// The policy's cash is found by the number the set-up gave its id, and only while the run's
// entries hold it.
TEST(CashPolicyExecutionTest, PolicyCashTheRunNoLongerHoldsFailsTheRun) {
  struct Case {
    const char* name;
    CashRangePolicy policy;
    const char* message;
  };
  // The balances are chosen so that each policy still has to act once checking is gone: the
  // brokerage's own cash is 2,000 in the first case and 25,000 in the second.
  const Case cases[] = {
      {"restore", restoringPolicy(), "Cash policy destination is not a cash entity: checking_cash"},
      {"invest", investingPolicy("brokerage"), "Cash policy investment route is unavailable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without checking, the brokerage's cash alone is below the minimum, or above the maximum.
    const TestHousehold household{
        .cashAccounts = {cashAccount("checking", 15'000)},
        .investmentAccounts = {ownedAccount("brokerage", T::taxableInvestment,
                                            {{EntityType::stock, 0.5}, {EntityType::cash, 0.5}},
                                            c.policy.minimum ? 4000 : 50'000, {})}};
    const auto runner = makeInvestingRunner(household, {.cashPolicy = c.policy});
    RunState state = seededRunState(*runner, false);
    // The entry is erased after the set-up has been built, so the policy's cash id is a known one
    // and just the run's holding is missing. The assertion makes sure that something was really
    // removed.
    ASSERT_TRUE(state.entities.erase(*handleById(state.entities, "checking_cash")));
    try {
      executeCashPolicy(*runner, state, when, Phase::settlement, {.keepPeriodDerived = false});
      FAIL() << "expected " << c.message;
    } catch (const ArgumentError& error) {
      // The error must be the same as for an id that was wrong from the start.
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace kestrova::engine
