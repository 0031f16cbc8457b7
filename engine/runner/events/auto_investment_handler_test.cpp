/*
 * Checks the amounts that rules ask for, the cash that events move and the contribution room that
 * is left, against small households built inside each test. The tests that fire events share one
 * path: describe the household, make a runner, seed a run state from it, handle an event and
 * compare the returned pair with the balances left behind. Where a contribution limit matters, it
 * is placed in the runner's limit cache before the first request that needs it. The remaining
 * tests call the request, limit, booking or overflow-account functions directly.
 */
#include "engine/runner/events/auto_investment_handler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/runner/events/annual_contribution_limit.h"
#include "engine/runner/loop/auto_investment_test_support.h"
#include "engine/runner/state/run_entities_test_support.h"

namespace kestrova::engine {
namespace {

using namespace testing;
using T = InvestmentAccountType;

// The default event time. It lies in 2025, so limits and taxable income set for that year apply to
// it.
const DateTime when = DateTime::utc(2025, 3, 31, 23, 59, 59, 560);
// 52 at the end of 2025.
const UserProfile ann{"ann", std::nullopt, 1973, 5};
const UserProfile bob{"bob", std::nullopt, 1971, 2};

AutoInvestmentEvent eventFor(std::shared_ptr<const AutoInvestment> investment, const DateTime& time = when) {
  return AutoInvestmentEvent(time, std::move(investment), Frequency::monthly, time, std::nullopt);
}

// The whole balance sits in one stock holding, so a test can read the account's value from a
// single entry such as brokerage_stock_0. Leaving out the owners gives an account that nobody
// owns.
InvestmentAccountPtr stockAccount(const std::string& id, T type, double balance, std::vector<std::string> owners = {}) {
  return ownedAccount(id, type, {{EntityType::stock, 1.0}}, balance, std::move(owners));
}

TEST(AutoInvestmentHandlerTest, FixedAmountFollowsInflationFromJanuaryAndSumsIntervalBuckets) {
  const auto rule = fixedInvestment(500, "checking_cash", "brokerage", true);
  const TestHousehold household{.cashAccounts = {cashAccount("checking", 1000)}};
  const auto monthly = makeInvestingRunner(household, {.inflation = 0.03});
  // The window start equals the bucket end here. That does no harm at monthly precision, where the
  // one occurrence is priced at the bucket end and no window is walked.
  const auto at = [&](int64_t year, int64_t month, int64_t day) {
    const DateTime time = DateTime::utc(year, month, day, 23, 59, 59, 560);
    return fixedAutoInvestmentRequestedAmount(*monthly, *rule, time, time);
  };
  // The amount steps up by calendar year, so January and December of the first year both give the
  // plain 500.
  EXPECT_EQ(at(2025, 1, 31), 500.0);
  EXPECT_EQ(at(2025, 12, 31), 500.0);
  // One year of growth: 500 × 1.03 = 515, which then holds from January through November.
  EXPECT_NEAR(at(2026, 1, 31), 515.0, 1e-9);
  EXPECT_EQ(at(2026, 11, 30), at(2026, 1, 31));

  // Quarterly buckets: the three months after the window start, each at its own year's amount.
  const auto quarterly =
      makeInvestingRunner(household, {.inflation = 0.03, .precision = PlanExecutionPrecision::interval(3)});
  // Three monthly occurrences in 2025, none of them grown yet: 3 × 500 = 1,500.
  EXPECT_EQ(
      fixedAutoInvestmentRequestedAmount(*quarterly, *rule, DateTime::utc(2025, 3, 31, 23, 59, 59, 560), testRunStart),
      1500.0);
  // The window opens on the end of November, whose own occurrence is left out. December counts at
  // 500, and January and February at 515 each.
  EXPECT_NEAR(fixedAutoInvestmentRequestedAmount(*quarterly, *rule, DateTime::utc(2026, 2, 28, 23, 59, 59, 560),
                                                 DateTime::utc(2025, 11, 30, 23, 59, 59, 560)),
              500.0 + 2 * 515.0, 1e-9);
}

// One rule object is shared by runs with different inflation. An amount remembered by the rule and
// year alone would leak from one run into another, and these cases would catch it.
TEST(AutoInvestmentHandlerTest, PlanRulesInvestTheAmountOfTheirRunsOwnInflation) {
  const auto rule = fixedInvestment(500, "checking_cash", "brokerage", true);
  const TestHousehold household{.cashAccounts = {cashAccount("checking", 1000)}};
  const auto onMild = makeInvestingRunner(household, {.autoInvestments = {rule}, .inflation = 0.03});
  const auto onSteep = makeInvestingRunner(household, {.autoInvestments = {rule}, .inflation = 0.05});
  // Pairs the mild runner's set-up with the steep runner's generators, so the amounts that belong
  // to the mild inflation must not be used for this run.
  RunContext steepRunOnMild(onMild.setup(), onSteep.setup().plan().assumptionGenerators);
  // The copy differs from the planned rule in its amount: it must give 1,000 × 1.03 × 1.03 =
  // 1,060.90, where the original gives 530.45.
  FixedAmountAutoInvestment copied = *rule;
  copied.amount = 1000;

  // The exponent is the occurrence's year less 2025, and growth goes on after the plan's last
  // year: 2043 - 2025 = 18.
  const struct {
    const char* label;
    RunContext& run;
    const FixedAmountAutoInvestment& rule;
    DateTime occurrence;
    double expected;
  } cases[] = {
      {"plan's inflation, first year", *onMild, *rule, DateTime::utc(2025, 3, 31, 23, 59, 59, 560), 500},
      {"plan's inflation", *onMild, *rule, DateTime::utc(2027, 3, 31, 23, 59, 59, 560), 500 * 1.03 * 1.03},
      {"the plan's last year", *onMild, *rule, DateTime::utc(2040, 12, 31, 23, 59, 59, 560), 500 * std::pow(1.03, 15)},
      {"a year after the plan", *onMild, *rule, DateTime::utc(2043, 3, 31, 23, 59, 59, 560), 500 * std::pow(1.03, 18)},
      {"another set-up sharing the rule", *onSteep, *rule, DateTime::utc(2027, 3, 31, 23, 59, 59, 560),
       500 * 1.05 * 1.05},
      {"a run with its own inflation", steepRunOnMild, *rule, DateTime::utc(2027, 3, 31, 23, 59, 59, 560),
       500 * 1.05 * 1.05},
      {"a copy of the rule", *onMild, copied, DateTime::utc(2027, 3, 31, 23, 59, 59, 560), 1000 * 1.03 * 1.03},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(fixedAutoInvestmentRequestedAmount(c.run, c.rule, c.occurrence, c.occurrence), c.expected, 1e-6)
        << c.label;
  }
}

// Each case asks for 4,000 from a checking balance of 5,000, so an amount held back shows in the
// result only where it is more than 1,000.
TEST(AutoInvestmentHandlerTest, InvestsOnlyCashThatFloorsPolicyAndTaxReserveLeaveFree) {
  struct Case {
    const char* name;
    std::function<void(ExpenseWithdrawalPolicy&, CashRangePolicy&)> configure;
    double taxableIncome;
    double invested;
  };
  const Case cases[] = {
      {"nothing held back", [](auto&, auto&) {}, 0, 4000},
      {"account floor",
       [](ExpenseWithdrawalPolicy& p, auto&) { p.minimumCashByAccountId.insertOrAssign("checking", 2000); }, 0, 3000},
      {"minimum total cash", [](ExpenseWithdrawalPolicy& p, auto&) { p.minimumTotalCash = 3500; }, 0, 1500},
      {"cash policy keeps its minimum",
       [](auto&, CashRangePolicy& c) {
         // retainIncome makes the policy hold its minimum back: 5,000 - 4,000 leaves 1,000 to
         // invest.
         c.minimum = 4000;
         c.shortfallAction = CashShortfallAction::retainIncome;
       },
       0, 1000},
      {"larger of policy minimum and minimum total cash",
       [](ExpenseWithdrawalPolicy& p, CashRangePolicy& c) {
         // The larger minimum counts, not the sum: 5,000 - 3,500 = 1,500, whereas the two added
         // together would leave nothing to invest.
         p.minimumTotalCash = 3500;
         c.minimum = 2000;
       },
       0, 1500},
      {"a minimum the policy does nothing about retains nothing",
       [](auto&, CashRangePolicy& c) {
         // The same 4,000 minimum as in the earlier case, but with doNothing it holds back no
         // cash, so the full request goes through.
         c.minimum = 4000;
         c.shortfallAction = CashShortfallAction::doNothing;
       },
       0, 4000},
      // 10,000 × 0.22 × 1.1 = 2,420 held back for the year's tax.
      {"tax reserve", [](auto&, auto&) {}, 10'000, 2580},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto rule = fixedInvestment(4000, "checking_cash", "brokerage");
    TestHousehold household{.cashAccounts = {cashAccount("checking", 5000)},
                            .investmentAccounts = {stockAccount("brokerage", T::taxableInvestment, 1000)}};
    CashRangePolicy cashPolicy;
    // The case edits both policies before the runner is made from them.
    c.configure(household.policy, cashPolicy);
    const auto runner = makeInvestingRunner(household, {.autoInvestments = {rule}, .cashPolicy = cashPolicy});
    // Booked at the event's own time, because the reserve held back is the one for the event's
    // year.
    if (c.taxableIncome > 0) recordTaxableIncome(*runner, when, c.taxableIncome);
    RunState state = seededRunState(*runner, false);

    const auto [overflow, invested] = handleAutoInvestmentEvent(*runner, state, eventFor(rule), 4000);

    // Cash held back by a floor is not overflow; only a contribution limit produces that, and none
    // applies to this target.
    EXPECT_EQ(overflow, 0.0);
    EXPECT_NEAR(invested, c.invested, 1e-9);
    EXPECT_NEAR(valueOf(state, "checking_cash"), 5000 - c.invested, 1e-9);
    EXPECT_NEAR(valueOf(state, "brokerage_stock_0"), 1000 + c.invested, 1e-9);
  }
}

TEST(AutoInvestmentHandlerTest, EachSourceKeepsItsOwnAccountsFloorAsTheEntriesChange) {
  // Checking keeps 2,000 and savings 500 of their own; one run invests from each in turn, and from
  // savings cash that enters after the entries' accounts were last worked out.
  TestHousehold household{.cashAccounts = {cashAccount("checking", 5000), cashAccount("savings", 3000)},
                          .investmentAccounts = {stockAccount("brokerage", T::taxableInvestment, 1000)}};
  household.policy.minimumCashByAccountId.insertOrAssign("checking", 2000);
  household.policy.minimumCashByAccountId.insertOrAssign("savings", 500);
  const auto runner = makeInvestingRunner(household);
  RunState state = seededRunState(*runner, false);
  const struct {
    const char* source;
    // Cash that enters the run just before the investment.
    double entering;
    // Each source entry is measured alone against its account's floor: 5,000 - 2,000 from
    // checking, then 1,000 - 500 from the new entry although the account's other entry still holds
    // 3,000, then 3,000 - 500 from that one.
    double invested;
  } steps[] = {
      {"checking_cash", 0, 3000},
      {"savings_cash_2", 1000, 500},
      {"savings_cash", 0, 2500},
  };
  double invested = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.source);
    if (step.entering > 0) {
      enterById(state.entities, step.source,
                std::make_shared<const BasicEntity>(BasicEntity::cash(step.source, "Savings", step.entering)));
    }
    // The plan holds none of these rules, so the handler routes each by its ids when the event
    // comes, which lets it find an entry that joined the run after the set-up.
    const auto rule = fixedInvestment(4000, step.source, "brokerage");

    EXPECT_NEAR(handleAutoInvestmentEvent(*runner, state, eventFor(rule), 4000).second, step.invested, 1e-9);
    // The brokerage holding gathers all three investments, so the expected total runs 3,000, 3,500
    // and 6,000 on top of the opening 1,000.
    invested += step.invested;
    EXPECT_NEAR(valueOf(state, "brokerage_stock_0"), 1000 + invested, 1e-9);
  }
}

TEST(AutoInvestmentHandlerTest, NothingInvestedLeavesTheSourceAsItWas) {
  struct Case {
    const char* name;
    std::string source;
    std::string target;
    double requested;
    // The opening balance of the checking account, even in the case that names another source.
    double sourceBalance;
    // A holding the run no longer has.
    const char* goneHolding = nullptr;
  };
  // The cases stop at different checks in the handler. A request of exactly 0.01 fails because the
  // amount must be above a cent, and 0.005 of cash fails the same comparison further on, after the
  // source and target were accepted.
  const Case cases[] = {
      {"request of a cent", "checking_cash", "brokerage", 0.01, 5000},
      {"unknown target account", "checking_cash", "nowhere", 500, 5000},
      {"source is not cash", "other_stock_0", "brokerage", 500, 5000},
      {"no cash to spare", "checking_cash", "brokerage", 500, 0.005},
      {"target account's holdings gone", "checking_cash", "other", 500, 5000, "other_stock_0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto rule = fixedInvestment(c.requested, c.source, c.target);
    const TestHousehold household{.cashAccounts = {cashAccount("checking", c.sourceBalance)},
                                  .investmentAccounts = {stockAccount("brokerage", T::taxableInvestment, 1000),
                                                         stockAccount("other", T::taxableInvestment, 1000)}};
    const auto runner = makeInvestingRunner(household);
    RunState state = seededRunState(*runner, false);
    // Erased only after seeding, so the set-up still lists the holding as a target while the run
    // no longer has it.
    if (c.goneHolding != nullptr) eraseEntry(state.entities, c.goneHolding);
    const EntityPtr sourceBefore = entityById(state.entities, c.source);

    EXPECT_EQ(handleAutoInvestmentEvent(*runner, state, eventFor(rule), c.requested), std::make_pair(0.0, 0.0));
    // Compares the entity itself rather than its balance alone, which is the stricter check that
    // nothing was done to the source.
    EXPECT_EQ(entityById(state.entities, c.source), sourceBefore);
    EXPECT_EQ(valueOf(state, "brokerage_stock_0"), 1000.0);
  }
}

TEST(AutoInvestmentHandlerTest, ContributionLimitSendsTheRestToTheOwnersTaxableAccount) {
  struct Case {
    const char* name;
    std::vector<InvestmentAccountPtr> extraAccounts;
    std::vector<std::string> plan401kOwners;
    // Left empty, it stands for a year in which the tax rules set no limit.
    std::optional<double> limit;
    double checking;
    double overflow;
    double invested;
  };
  const std::vector<InvestmentAccountPtr> oneTaxable{stockAccount("brokerage", T::taxableInvestment, 1000, {"ann"})};
  // The request is 4,000 throughout. With 1,500 of room, 2,500 overflows; with only 3,000 in
  // checking, the plan takes 1,500 and the overflow gets the 1,500 that is left. A limit of 500 is
  // used up beforehand, so all 4,000 overflows. Where no single taxable account can be chosen, the
  // 2,500 stays in checking. In the last case Bob's account is passed over for Ann.
  const Case cases[] = {
      // 500 of a 2,000 limit is already used: 1,500 of room.
      {"room then overflow", oneTaxable, {"ann"}, 2000, 10'000, 2500, 1500},
      {"overflow within the cash left", oneTaxable, {"ann"}, 2000, 3000, 1500, 1500},
      {"limit already reached", oneTaxable, {"ann"}, 500, 10'000, 4000, 0},
      {"no limit from the tax rules", oneTaxable, {"ann"}, std::nullopt, 10'000, 0, 4000},
      {"joint plans are never limited", oneTaxable, {"ann", "bob"}, 2000, 10'000, 0, 4000},
      {"two taxable accounts: the overflow is dropped",
       {stockAccount("brokerage", T::taxableInvestment, 1000, {"ann"}),
        stockAccount("second", T::taxableInvestment, 1000, {"ann"})},
       {"ann"},
       2000,
       10'000,
       0,
       1500},
      {"else the one account nobody owns",
       {stockAccount("brokerage", T::taxableInvestment, 1000, {"bob"}),
        stockAccount("ownerless", T::taxableInvestment, 1000, {})},
       {"ann"},
       2000,
       10'000,
       2500,
       1500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto rule = fixedInvestment(4000, "checking_cash", "k401");
    TestHousehold household{.cashAccounts = {cashAccount("checking", c.checking)}, .users = {ann, bob}};
    household.investmentAccounts = {stockAccount("k401", T::traditional401k, 1000, c.plan401kOwners)};
    for (const InvestmentAccountPtr& account : c.extraAccounts) household.investmentAccounts.push_back(account);
    const auto runner = makeInvestingRunner(household, {.autoInvestments = {rule}});
    // The flat tax calculator has no limits: the test sets the year's limit as if resolved.
    const OwnerNumber annNumber = runner->setup().owners().require("ann");
    // The key is year, owner and contribution type. The emplace call does not replace an entry
    // that is already there, so it has to come before the first request for that key.
    runner->contributionLimitCache().emplace(
        std::make_tuple(2025, annNumber, RetirementContributionType::traditional401k), c.limit);
    // Booked without moving cash, so the room shrinks while checking and the 401(k) keep their
    // opening balances.
    recordRetirementContribution(*runner, annNumber, 2025, 500);
    RunState state = seededRunState(*runner, false);

    const auto [overflow, invested] = handleAutoInvestmentEvent(*runner, state, eventFor(rule), 4000);

    EXPECT_DOUBLE_EQ(overflow, c.overflow);
    EXPECT_DOUBLE_EQ(invested, c.invested);
    EXPECT_DOUBLE_EQ(valueOf(state, "k401_stock_0"), 1000 + c.invested);
    EXPECT_DOUBLE_EQ(valueOf(state, "checking_cash"), c.checking - c.invested - c.overflow);
    // Only a plan with a single owner books the contribution, and the overflow is left out of it:
    // the first case ends at 500 + 1,500 = 2,000.
    const double recorded = c.plan401kOwners.size() == 1 ? c.invested : 0.0;
    EXPECT_DOUBLE_EQ(runner->retirementContributionsByYear()[2025]["ann"][RetirementContributionType::traditional401k],
                     500 + recorded);
  }
}

TEST(AutoInvestmentHandlerTest, EachRuleMovesCashBetweenItsOwnSourceAndTarget) {
  // Two rules of the plan, routed when the runner was set up, and a copy of the second that the
  // plan does not hold. Ann may put 2,500 more into her 401(k) this year.
  const auto deferral = fixedInvestment(4000, "checking_cash", "k401");
  const auto saving = fixedInvestment(2000, "savings_cash", "brokerage");
  // Asks for the same move as the rule above, so its case must end in the same balances although
  // its route is worked out at the event.
  const auto unplanned = fixedInvestment(2000, "savings_cash", "brokerage");
  struct Case {
    const char* name;
    std::shared_ptr<const AutoInvestment> rule;
    double requested;
    const char* goneSource;
    double overflow;
    double invested;
    double checking;
    double savings;
    double k401;
    double brokerage;
  };
  // The last four numbers are closing balances. For the limited plan, checking is 5,000 - 4,000 =
  // 1,000, the 401(k) 1,000 + 2,500 = 3,500 and the brokerage 1,000 + 1,500 = 2,500.
  const Case cases[] = {
      // 2,500 within the limit, the other 1,500 into Ann's taxable account.
      {"limited plan", deferral, 4000, nullptr, 1500, 2500, 1000, 3000, 3500, 2500},
      {"second rule", saving, 2000, nullptr, 0, 2000, 5000, 1000, 1000, 3000},
      {"rule the plan does not hold", unplanned, 2000, nullptr, 0, 2000, 5000, 1000, 1000, 3000},
      {"source the run no longer has", saving, 2000, "savings_cash", 0, 0, 5000, 0, 1000, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestHousehold household{.cashAccounts = {cashAccount("checking", 5000), cashAccount("savings", 3000)},
                            .investmentAccounts = {stockAccount("k401", T::traditional401k, 1000, {"ann"}),
                                                   stockAccount("brokerage", T::taxableInvestment, 1000, {"ann"})},
                            .users = {ann}};
    const auto runner = makeInvestingRunner(household, {.autoInvestments = {deferral, saving}});
    // Nothing is booked for Ann beforehand, so the whole limit is free as room.
    runner->contributionLimitCache().emplace(
        std::make_tuple(2025, runner->setup().owners().require("ann"), RetirementContributionType::traditional401k),
        2500);
    RunState state = seededRunState(*runner, false);
    // The rule was routed while the source still existed, so its absence can only come to light
    // when the handler looks the entry up.
    if (c.goneSource != nullptr) eraseEntry(state.entities, c.goneSource);

    const auto [overflow, invested] = handleAutoInvestmentEvent(*runner, state, eventFor(c.rule), c.requested);

    EXPECT_DOUBLE_EQ(overflow, c.overflow);
    EXPECT_DOUBLE_EQ(invested, c.invested);
    EXPECT_DOUBLE_EQ(valueOf(state, "checking_cash"), c.checking);
    // Once erased, the savings entry has no value to read, and the 0 given in that case is not
    // compared.
    if (c.goneSource == nullptr) {
      EXPECT_DOUBLE_EQ(valueOf(state, "savings_cash"), c.savings);
    }
    EXPECT_DOUBLE_EQ(valueOf(state, "k401_stock_0"), c.k401);
    EXPECT_DOUBLE_EQ(valueOf(state, "brokerage_stock_0"), c.brokerage);
  }
}

TEST(AutoInvestmentHandlerTest, TheLimitFollowsTheOwnersADeathLeaves) {
  // Ann shares the 401(k) with Carl, who lives to the end of 2025: unlimited until his death
  // leaves her its only owner, then limited to the 2,500 of room she has in 2026.
  const UserProfile carl{"carl", std::nullopt, 1930, 1};
  const auto rule = fixedInvestment(4000, "checking_cash", "k401");
  const TestHousehold household{.cashAccounts = {cashAccount("checking", 10'000)},
                                .investmentAccounts = {stockAccount("k401", T::traditional401k, 1000, {"ann", "carl"}),
                                                       stockAccount("brokerage", T::taxableInvestment, 1000, {"ann"})},
                                .users = {ann, carl}};
  const auto runner = makeInvestingRunner(household, {.autoInvestments = {rule}});
  // The limit is in place for both years, so the first event shows that it is the shared
  // ownership, and not a missing limit, that lets the full amount in.
  for (const int64_t year : {2025, 2026}) {
    runner->contributionLimitCache().emplace(
        std::make_tuple(year, runner->setup().owners().require("ann"), RetirementContributionType::traditional401k),
        2500);
  }
  RunState state = seededRunState(*runner, false);

  EXPECT_EQ(handleAutoInvestmentEvent(*runner, state, eventFor(rule), 4000), std::make_pair(0.0, 4000.0));
  // The transition takes Carl off the account. Without it the 401(k) would still count as shared
  // and the second event would not be limited.
  runner->applyHouseholdTransition(2026);
  const DateTime nextYear = DateTime::utc(2026, 3, 31, 23, 59, 59, 560);
  EXPECT_EQ(handleAutoInvestmentEvent(*runner, state, eventFor(rule, nextYear), 4000), std::make_pair(1500.0, 2500.0));

  // Both events together: checking 10,000 - 4,000 - 4,000 = 2,000, the 401(k) 1,000 + 4,000 +
  // 2,500 = 7,500 and the brokerage 1,000 + 1,500 = 2,500.
  EXPECT_DOUBLE_EQ(valueOf(state, "checking_cash"), 2000);
  EXPECT_DOUBLE_EQ(valueOf(state, "k401_stock_0"), 7500);
  EXPECT_DOUBLE_EQ(valueOf(state, "brokerage_stock_0"), 2500);
}

TEST(AutoInvestmentHandlerTest, FlatCalculatorGivesNoLimit) {
  const TestHousehold household{.investmentAccounts = {stockAccount("k401", T::traditional401k, 1000, {"ann"})},
                                .users = {ann},
                                .countryCode = "CAN"};
  const auto runner = makeInvestingRunner(household);
  const ContributionTarget target{RetirementContributionType::traditional401k, runner->setup().owners().require("ann")};

  // The request is far larger than the household's money, which is harmless because this call only
  // divides an amount and moves no cash.
  const ContributionAllowance allowance = applyAnnualContributionLimit(*runner, target, 2025, 1e9);

  EXPECT_EQ(allowance.allowed, 1e9);
  EXPECT_EQ(allowance.overflow, 0.0);
  // The finding that there is no limit is cached as well, as an entry that holds no value.
  EXPECT_EQ(runner->contributionLimitCache().size(), 1u);
  EXPECT_FALSE(runner->contributionLimitCache().begin()->second);
}

TEST(AutoInvestmentHandlerTest, EachOwnersYearKeepsItsOwnRoomAsContributionsAreRecorded) {
  // Limits of 2,500 for Ann and 1,000 for Bob in 2025, 3,000 for Ann in 2026. Contributions are
  // recorded before a year's room is first asked for, for one owner while the other's room was
  // asked for last, and for an earlier year after a later one.
  const TestHousehold household{.users = {ann, bob}};
  const auto runner = makeInvestingRunner(household);
  const auto limit = [&](int64_t year, const char* owner, double amount) {
    runner->contributionLimitCache().emplace(
        std::make_tuple(year, runner->setup().owners().require(owner), RetirementContributionType::traditional401k),
        amount);
  };
  limit(2025, "ann", 2500);
  limit(2025, "bob", 1000);
  limit(2026, "ann", 3000);
  struct Step {
    const char* owner;
    int64_t year;
    double recorded;  // booked before the request
    double requested;
    double allowed;
  };
  // The steps share one runner, so each builds on the bookings before it. Ann's 2025 bookings run
  // 500, 2,000 and 2,500, while Bob's reach 400.
  const Step steps[] = {
      {"ann", 2025, 500, 4000, 2000},  // 2,500 - 500
      {"ann", 2025, 1500, 1000, 500},  // 2,500 - 2,000
      {"bob", 2025, 0, 1500, 1000},    // Bob's own room
      {"bob", 2025, 400, 0, 0},        // booked only
      {"ann", 2025, 0, 1000, 500},     // still 2,500 - 2,000
      {"ann", 2026, 0, 1000, 1000},    // a new year
      {"ann", 2025, 500, 1000, 0},     // 2,500 - 2,500
      {"bob", 2025, 0, 1000, 600},     // 1,000 - 400
      {"ann", 2026, 0, 5000, 3000},    // 2025's contributions do not count for 2026
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.owner) + " " + std::to_string(step.year) + " " + std::to_string(step.requested));
    const OwnerNumber owner = runner->setup().owners().require(step.owner);
    // Booked before the request, so the room that follows already counts it. Steps with 0 go
    // through the same call and must leave the room as it was.
    recordRetirementContribution(*runner, owner, step.year, step.recorded);
    const ContributionTarget target{RetirementContributionType::traditional401k, owner};
    // Asking for room does not use it up; only a booking does. That is why Ann gets 500 again in
    // the fifth step after being allowed 500 in the second.
    const ContributionAllowance allowance = applyAnnualContributionLimit(*runner, target, step.year, step.requested);
    EXPECT_DOUBLE_EQ(allowance.allowed, step.allowed);
    // The two parts add up to the request: of 4,000 with 2,000 allowed, the other 2,000 is
    // overflow.
    EXPECT_DOUBLE_EQ(allowance.overflow, step.requested - step.allowed);
  }
}

TEST(AutoInvestmentHandlerTest, EachYearBooksItsOwnersInTheOrderTheyFirstContributed) {
  // Rooms for Ann and Bob in 2025 are opened Ann first; Bob contributes first. Ann's 2026 room
  // opens before she books more for 2025, and Bob books for 2026 without a room.
  const TestHousehold household{.users = {ann, bob}};
  const auto runner = makeInvestingRunner(household);
  for (const auto& [year, owner] :
       {std::pair<int64_t, std::string>{2025, "ann"}, {2025, "bob"}, {2026, "ann"}, {2026, "bob"}}) {
    runner->contributionLimitCache().emplace(
        std::make_tuple(year, runner->setup().owners().require(owner), RetirementContributionType::traditional401k),
        2500.0);
  }
  // The 5,000 asked for is more than the 2,500 limit, so the allowed part is exactly the room
  // left.
  const auto request = [&](const char* owner, int64_t year) {
    const ContributionTarget target{RetirementContributionType::traditional401k,
                                    runner->setup().owners().require(owner)};
    return applyAnnualContributionLimit(*runner, target, year, 5000).allowed;
  };
  const auto record = [&](const char* owner, int64_t year, double amount) {
    recordRetirementContribution(*runner, runner->setup().owners().require(owner), year, amount);
  };
  // These two calls are made only to open the rooms with Ann first; their results are not used.
  request("ann", 2025);
  request("bob", 2025);
  record("bob", 2025, 300);
  record("ann", 2025, 200);
  request("ann", 2026);
  record("ann", 2026, 100);
  // Goes back to 2025 after a 2026 booking. It must add to Ann's existing 200 and leave her place
  // in the order and her 2026 room alone.
  record("ann", 2025, 50);
  record("bob", 2026, 40);

  using Booked = std::vector<std::pair<std::string, double>>;
  // Copies the year's bookings into a vector in the order in which they are iterated, so the
  // comparison covers the order as well as the amounts.
  const auto booked = [&](int64_t year) {
    Booked amounts;
    for (const auto& [owner, byType] : runner->retirementContributionsByYear().at(year)) {
      amounts.emplace_back(owner, byType.at(RetirementContributionType::traditional401k));
    }
    return amounts;
  };
  // Bob stands first because he booked first, although Ann's room was opened earlier; her 200 and
  // 50 share one entry.
  EXPECT_EQ(booked(2025), (Booked{{"bob", 300}, {"ann", 250}}));
  EXPECT_EQ(booked(2026), (Booked{{"ann", 100}, {"bob", 40}}));
  // The rooms left are 2,500 less what each owner booked in that year: 250, 300, 100 and 40.
  EXPECT_EQ(request("ann", 2025), 2250.0);
  EXPECT_EQ(request("bob", 2025), 2200.0);
  EXPECT_EQ(request("ann", 2026), 2400.0);
  EXPECT_EQ(request("bob", 2026), 2460.0);
}

TEST(AutoInvestmentHandlerTest, HouseholdTransitionForgetsOverflowAccounts) {
  // Bob owns no account.
  const TestHousehold household{.investmentAccounts = {stockAccount("brokerage", T::taxableInvestment, 1000, {"ann"})},
                                .users = {ann, bob}};
  const auto runner = makeInvestingRunner(household);
  const OwnerNumbering& owners = runner->setup().owners();

  EXPECT_EQ(overflowTaxableAccountFor(*runner, owners.require("ann"))->id, "brokerage");
  // Ann's account does not serve Bob as a fallback, because only an account without owners can.
  EXPECT_EQ(overflowTaxableAccountFor(*runner, owners.require("bob")), std::nullopt);
  // Bob's empty answer is remembered too, hence two entries.
  EXPECT_EQ(runner->overflowAccountByOwner().size(), 2u);
  // The answers have to go at a transition, because a change of owners can change which account is
  // the only candidate.
  runner->applyHouseholdTransition(2026);
  EXPECT_TRUE(runner->overflowAccountByOwner().empty());
}

}  // namespace
}  // namespace kestrova::engine
