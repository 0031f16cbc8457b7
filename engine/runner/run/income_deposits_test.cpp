/*
 * Runs incomes and plain credits through a real runner and checks where the money lands and what
 * the tax processor records. Each fixture test first calls start, which builds a plan without
 * incomes, a runner over the given accounts and a state seeded from the runner's snapshot. It then
 * pays through an event or credits cash directly and compares balances, tax records and derived
 * entities. Cash interest is fixed at zero, so a balance changes only by what was deposited.
 */
#include "engine/runner/run/income_deposits.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/plan/constant_assumption_generators.h"
#include "engine/plan/financial_plan.h"
#include "engine/plan/income_deposit_policy.h"
#include "engine/runner/loop/run_test_support.h"
#include "engine/runner/setup/financial_plan_runner.h"
#include "engine/runner/state/account_tables.h"
#include "engine/runner/state/run_entities_test_support.h"
#include "engine/state/basic_entity.h"
#include "engine/state/current_financial_state.h"
#include "engine/state/saving_account.h"

namespace kestrova::engine {
namespace {

DateTime at(int64_t year, int64_t month, int64_t day) {
  return DateTime::utc(year, month, day);
}
// The last second of the day, tagged as an income checkpoint. Day 0 of a month stands for the last
// day of the month before, which lets a loop name month ends without knowing their length.
DateTime incomeTime(int64_t year, int64_t month, int64_t day) {
  return DateTime::utc(year, month, day, 23, 59, 59, eventtag::incomeCheckpoint);
}

// The id serves as the name too. The account's cash becomes an entity called after it, so
// "checking" is read back as "checking_cash".
SavingAccountPtr account(std::string id, double balance, InvestmentAccountType type = InvestmentAccountType::cash) {
  return std::make_shared<SavingAccount>(SavingAccount::withType(type, id, id, {"me"}, balance));
}

// The amount is for a whole year: 12000 pays 1000 a month. Without the optional arguments nothing
// is withheld and the income has no owner.
std::shared_ptr<const Income> monthlyIncome(double annualAmount, std::optional<double> withholdingRate = std::nullopt,
                                            std::optional<std::string> ownerId = std::nullopt) {
  return std::make_shared<Income>(IncomeParams{.flow = {.id = "salary",
                                                        .name = "Salary",
                                                        .annualAmount = annualAmount,
                                                        .frequency = Frequency::monthly,
                                                        .startDate = at(2025, 1, 1),
                                                        .ownerId = std::move(ownerId)},
                                               .type = IncomeType::salary,
                                               .withholdingRate = withholdingRate});
}

// A runner over the given cash accounts, with a zero cash interest rate, and a run seeded from
// its start snapshot.
class IncomeDepositsTest : public ::testing::Test {
 protected:
  // Has to run before pay or value, and may run again within a test: runner and state are both
  // replaced, so nothing carries over from the accounts before.
  void start(std::vector<SavingAccountPtr> accounts, IncomeDepositPolicy policy = {},
             PlanExecutionPrecision precision = {}, std::optional<UserAccountContext> household = std::nullopt) {
    // The zero rate lets the tests expect exact balances although every deposit credits interest
    // first.
    FinancialPlan plan = FinancialPlan::empty("plan", "Plan", at(2025, 1, 1), at(2030, 12, 31))
                             .copyWith({.assumptionGenerators = std::vector<AssumptionGeneratorPtr>{
                                            std::make_shared<ConstantCashInterestRateGenerator>(0.0)}});
    plan.incomePolicy = std::make_shared<IncomeDepositPolicy>(std::move(policy));
    runner_ = testing::TestRun(std::make_unique<FinancialPlanRunner>(
        plan, CurrentFinancialState::empty(at(2025, 1, 1)).copyWith({.cashAccounts = std::move(accounts)}), precision,
        std::nullopt, std::move(household)));
    // Numbered as the set-up numbers, the pool included.
    state_ = RunState{.entities = RunEntities(*runner_.setup().entityHandles())};
    // The numbering alone holds no entities, so the snapshot's are entered one by one. The pool
    // has a number but no entry until something opens it.
    for (const EntityPtr& entity : collectSnapshotEntities(runner_.setup().startSnapshot())) {
      enterById(state_.entities, entity->id, entity);
    }
  }

  // Goes through a full event, as the run does. The handle is found by the income's id and is
  // empty for an id without a number; the payment is then reported without a bucket slot.
  double pay(const std::shared_ptr<const Income>& income, const DateTime& time, const DateTime& windowStart,
             Frequency scheduled = Frequency::monthly, std::optional<DateTime> bucketEnd = std::nullopt) {
    const CheckPointEvent event(time, income, scheduled, eventtag::incomeCheckpoint, windowStart, bucketEnd);
    return handleIncomeEvent(*runner_, state_, event, *income, event.findEntityHandleIn(state_.entities.handles()));
  }

  // The id must be held by the state: a missing entity is null and is dereferenced here.
  double value(const std::string& id) const { return entityById(state_, id)->value; }

  testing::TestRun runner_;
  RunState state_;
};

TEST_F(IncomeDepositsTest, WithholdsDepositsTheNetAndRecordsTheGross) {
  start({account("checking", 500)});
  // Without this flag the payment leaves no derived entities, and the checks on periodDerived
  // below would find none.
  state_.keepDetail = true;
  const auto salary = monthlyIncome(12000, 0.2, "me");

  // A month of 12000 a year is 1000; withholding 0.2 takes 200, and 800 joins the 500 already in
  // the account.
  EXPECT_DOUBLE_EQ(pay(salary, incomeTime(2025, 1, 31), at(2025, 1, 1)), 800);

  EXPECT_DOUBLE_EQ(value("checking_cash"), 1300);
  TaxProcessor& year = runner_->taxProcessorManager().forYear(2025);
  EXPECT_DOUBLE_EQ(year.withholdingTotal(), 200);
  const auto records = year.records();
  ASSERT_EQ(records.size(), 1u);
  // Tax sees the gross of 1000, not the 800 that reached the account.
  EXPECT_DOUBLE_EQ(records[0].amount, 1000);
  EXPECT_EQ(records[0].category, PlanActionCategory::income);
  EXPECT_EQ(records[0].taxTreatment, TaxTreatment::taxable);
  // Comparing the whole dumped text also catches a key that is added or missing, not just a wrong
  // value.
  EXPECT_EQ(records[0].metadata.dump(), R"({"incomeType":"salary","ownerId":"me","socialSecuritySourceId":"salary"})");

  // The income at its gross comes first, then the deposit at its net; both cover the window from
  // its start to the payment.
  ASSERT_EQ(state_.periodDerived.size(), 2u);
  const Entity& paid = *state_.periodDerived[0];
  EXPECT_EQ(paid.id, "salary");
  EXPECT_DOUBLE_EQ(paid.value, 1000);
  EXPECT_EQ(paid.eventFrequency, Frequency::oneTime);
  EXPECT_EQ(paid.startDate, at(2025, 1, 1));
  EXPECT_EQ(paid.endDate, incomeTime(2025, 1, 31));
  // Compares pointers: the source is the very income the event carried, not a copy of it.
  EXPECT_EQ(paid.generatedFrom, salary);
  const Entity& deposit = *state_.periodDerived[1];
  EXPECT_EQ(deposit.id, "salary_cash_income");
  EXPECT_EQ(deposit.name, "Income deposit from Salary");
  EXPECT_EQ(deposit.entityType(), EntityType::cash);
  EXPECT_DOUBLE_EQ(deposit.value, 800);
  EXPECT_EQ(deposit.startDate, at(2025, 1, 1));
  EXPECT_EQ(deposit.endDate, incomeTime(2025, 1, 31));
}

// Salaries of two owners paid in turn each join their own owner's bucket: a slot shared by the
// income type would book the second owner's pay into the first one's bucket.
TEST_F(IncomeDepositsTest, IncomesOfOneTypeWithOtherOwnersKeepTheirOwnBuckets) {
  start({account("checking", 0)});
  // Each owner has an id and an amount of their own, while the type stays the same. A mix-up
  // between the two buckets would therefore show in the amounts as well as in the owners.
  const auto salaryOf = [](const std::string& owner, double annualAmount) {
    return std::make_shared<Income>(IncomeParams{.flow = {.id = owner + "_salary",
                                                          .name = "Salary",
                                                          .annualAmount = annualAmount,
                                                          .frequency = Frequency::monthly,
                                                          .startDate = at(2025, 1, 1),
                                                          .ownerId = owner},
                                                 .type = IncomeType::salary});
  };
  const std::shared_ptr<const Income> alex = salaryOf("alex", 12000);
  const std::shared_ptr<const Income> sam = salaryOf("sam", 24000);
  // Gives both ids a number, so that pay finds a handle and the payments go through the bucket
  // slots. Without this the test would take the path without slots and prove nothing about them.
  for (const auto& income : {alex, sam}) fixtureHandleOf(state_.entities, income->id);
  // The two salaries alternate within each month, so every payment follows one of the other owner.
  for (int64_t month = 1; month <= 3; ++month) {
    for (const auto& income : {alex, sam}) pay(income, incomeTime(2025, month + 1, 0), at(2025, month, 1));
  }

  const auto records = runner_->taxProcessorManager().forYear(2025).records();
  // Six payments join into two records, one for each owner: three months of 1000 and three of
  // 2000.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].metadata.at("ownerId"), "alex");
  EXPECT_DOUBLE_EQ(records[0].amount, 3 * 1000);
  EXPECT_EQ(records[1].metadata.at("ownerId"), "sam");
  EXPECT_DOUBLE_EQ(records[1].amount, 3 * 2000);
}

TEST_F(IncomeDepositsTest, IncomeOfADeceasedOwnerPaysAndRecordsNothing) {
  // Born 1930, the owner lives through 2025 at the default longevity age of 95.
  start({account("checking", 0)}, {}, {},
        UserAccountContext{{UserProfile{"me", std::nullopt, 1930, 1}}, "me", "USA", std::nullopt, std::nullopt, "USD"});
  const auto salary = monthlyIncome(12000, 0.2, "me");

  // 2026 is the first year after the owner's last. The income has a withholding rate, so the
  // checks also show that nothing is withheld from a payment that is not made.
  EXPECT_DOUBLE_EQ(pay(salary, incomeTime(2026, 1, 31), at(2026, 1, 1)), 0);
  EXPECT_DOUBLE_EQ(value("checking_cash"), 0);
  EXPECT_TRUE(runner_->taxProcessorManager().forYear(2026).records().empty());
  EXPECT_DOUBLE_EQ(runner_->taxProcessorManager().forYear(2026).withholdingTotal(), 0);

  // The earlier year still pays when asked after the later one, since the answer depends on the
  // event's year alone: 1000 less 0.2 is 800.
  EXPECT_DOUBLE_EQ(pay(salary, incomeTime(2025, 12, 31), at(2025, 12, 1)), 800);
}

TEST_F(IncomeDepositsTest, AggregatedBucketPaysAllItsOccurrences) {
  start({account("checking", 0)}, {}, PlanExecutionPrecision::interval(3));
  // The payment falls on 14 February, but the bucket runs from 1 January to 31 March. All three
  // monthly payments of 1000 are included, March's too, although it lies after the payment date.
  EXPECT_DOUBLE_EQ(
      pay(monthlyIncome(12000), incomeTime(2025, 2, 14), at(2025, 1, 1), Frequency::quarterly, incomeTime(2025, 3, 31)),
      3000);
  EXPECT_DOUBLE_EQ(value("checking_cash"), 3000);
}

TEST_F(IncomeDepositsTest, WithoutDepositableCashTheIncomeOpensThePool) {
  // Cash inside a retirement account never takes a plain deposit.
  start({account("roth", 100, InvestmentAccountType::rothIRA)});
  const auto salary = monthlyIncome(12000);

  // The Roth IRA's cash is the only cash and takes no plain deposit, so the pool is opened with
  // the whole 1000 as its first balance.
  pay(salary, incomeTime(2025, 1, 31), at(2025, 1, 1));
  ASSERT_NE(entityById(state_, "income_pool"), nullptr);
  EXPECT_EQ(entityById(state_, "income_pool")->name, "Income Cash Pool");
  EXPECT_DOUBLE_EQ(value("income_pool"), 1000);
  // The pool is not in the start snapshot; being listed as runtime cash is what brings it into the
  // run's cash total.
  EXPECT_TRUE(runner_->runtimeCash().contains(*state_.entities.handles().find("income_pool")));
  // The pool counts as valued from the moment it opened.
  EXPECT_EQ(lastValuedAt(state_.entities, "income_pool"), incomeTime(2025, 1, 31));

  // The open pool is now cash that accepts deposits, so the second payment is added to it. Opening
  // it again would have replaced the balance and left 1000.
  pay(salary, incomeTime(2025, 2, 28), at(2025, 1, 31));
  EXPECT_DOUBLE_EQ(value("income_pool"), 2000);
  EXPECT_DOUBLE_EQ(value("roth_cash"), 100);
}

TEST_F(IncomeDepositsTest, PreferredCashWinsWhileItExists) {
  // The accounts are given with the brokerage first, so the first case also shows that the
  // fallback does not simply take the first cash entered. The last case names cash that a plain
  // deposit would pass over.
  const struct {
    const char* label;
    std::vector<std::string> preferred;
    const char* receiver;
  } cases[] = {
      {"missing id falls back to plain cash before taxable cash", {"gone"}, "checking_cash"},
      {"first existing preferred id", {"gone", "brokerage_cash", "checking_cash"}, "brokerage_cash"},
      {"a retirement account's cash when named", {"roth_cash"}, "roth_cash"},
  };
  for (const auto& c : cases) {
    // Drops the last case's balances before the next runner is built.
    state_ = RunState{};
    start({account("brokerage", 100, InvestmentAccountType::taxableInvestment), account("checking", 100),
           account("roth", 100, InvestmentAccountType::rothIRA)},
          {.preferredCashEntityIds = c.preferred});
    // The policy has no rule for this type alone, so the plan's general preferences apply.
    creditCash(*runner_, state_, incomeTime(2025, 1, 31), 50, IncomeType::customIncome);
    for (const char* id : {"brokerage_cash", "checking_cash", "roth_cash"}) {
      // Only the receiver goes from 100 to 150. Building a string from one side makes this a
      // comparison of text; two plain char pointers would compare addresses.
      EXPECT_DOUBLE_EQ(value(id), id == std::string(c.receiver) ? 150 : 100) << c.label << " " << id;
    }
  }
}

// The plan's own rule finds its preferred cash by the set-up's numbers, and a number stands only
// for what the run holds under it now: cash the run removed or replaced is passed over, and cash
// the run opened itself is found once it is open.
TEST_F(IncomeDepositsTest, ThePlansPreferredCashIsTheCashTheRunHoldsNow) {
  // A null in `removed` or `replacedByStock` leaves the accounts as they are. The first preferred
  // id that still stands for cash is expected to receive the payment.
  const struct {
    const char* label;
    std::vector<std::string> preferred;
    const char* removed;
    const char* replacedByStock;
    const char* receiver;
  } cases[] = {
      {"numbered cash", {"roth_cash", "checking_cash"}, nullptr, nullptr, "roth_cash"},
      {"removed cash is passed over", {"roth_cash", "brokerage_cash"}, "roth_cash", nullptr, "brokerage_cash"},
      {"cash replaced by stock is passed over",
       {"roth_cash", "brokerage_cash"},
       nullptr,
       "roth_cash",
       "brokerage_cash"},
      {"cash the run opened itself", {"income_pool", "roth_cash"}, nullptr, nullptr, "income_pool"},
  };
  for (const auto& c : cases) {
    IncomeDepositPolicy policy;
    // The preferences belong to salaries only, the type that monthlyIncome pays, so this covers
    // the rule of a single type rather than the general one.
    policy.perIncomeRules.insertOrAssign(IncomeType::salary, DepositRule{.preferredCashEntityIds = c.preferred});
    start({account("brokerage", 100, InvestmentAccountType::taxableInvestment), account("checking", 100),
           account("roth", 100, InvestmentAccountType::rothIRA)},
          std::move(policy));
    // Opened in every case, after the set-up has already numbered the preferred ids. Only the last
    // case names it; in the others its balance has to stay at 100.
    enterById(state_.entities, "income_pool",
              std::make_shared<BasicEntity>(BasicEntity::cash("income_pool", "Income Cash Pool", 100)));
    if (c.removed != nullptr) eraseEntry(state_.entities, c.removed);
    if (c.replacedByStock != nullptr) {
      // Entered under the same id, so the number still leads to an entry, but that entry is no
      // longer cash. Its value is 100 as well, so the loop below can check it like the rest.
      enterById(state_.entities, c.replacedByStock,
                std::make_shared<BasicEntity>(BasicEntity::stock(c.replacedByStock, "Stock", 100, Frequency::monthly)));
    }

    // 1200 a year pays 100 a month, which takes the receiver from 100 to 200.
    pay(monthlyIncome(1200), incomeTime(2025, 1, 31), at(2025, 1, 1));

    for (const char* id : {"brokerage_cash", "checking_cash", "roth_cash", "income_pool"}) {
      // A removed id has no entity left for value to read.
      if (c.removed != nullptr && id == std::string(c.removed)) continue;
      EXPECT_DOUBLE_EQ(value(id), id == std::string(c.receiver) ? 200 : 100) << c.label << " " << id;
    }
  }
}

TEST_F(IncomeDepositsTest, ProportionalSplitFollowsTheBalances) {
  // Each row lists three balances and what each account receives of 300. With 100, -400 and 200
  // the overdrawn account weighs nothing, so the others share by 100 to 200 and receive exactly
  // those amounts.
  const struct {
    const char* label;
    double balances[3];
    double received[3];
  } cases[] = {
      {"by balance", {100, 200, 0}, {100, 200, 0}},
      {"all empty", {0, 0, 0}, {100, 100, 100}},
      // An overdrawn balance takes no share and gives none away: the deposits add up to the income.
      {"first overdrawn", {-100, 300, 0}, {0, 300, 0}},
      {"last overdrawn", {200, 100, -100}, {200, 100, 0}},
      {"middle overdrawn", {100, -400, 200}, {100, 0, 200}},
      {"all overdrawn or empty", {-100, -50, 0}, {100, 100, 100}},
  };
  for (const auto& c : cases) {
    state_ = RunState{};
    // The split ignores preferred ids, even valid ones.
    start({account("a", c.balances[0]), account("b", c.balances[1]), account("c", c.balances[2])},
          {.preferredCashEntityIds = {"c_cash"}, .allowSplitProportionally = true});
    // The plan's general rule allows the split, and this type has no rule of its own to say
    // otherwise.
    creditCash(*runner_, state_, incomeTime(2025, 1, 31), 300, IncomeType::customIncome);
    // Checks the change and not the balance, because some accounts start below zero and stay
    // there.
    EXPECT_DOUBLE_EQ(value("a_cash") - c.balances[0], c.received[0]) << c.label;
    EXPECT_DOUBLE_EQ(value("b_cash") - c.balances[1], c.received[1]) << c.label;
    EXPECT_DOUBLE_EQ(value("c_cash") - c.balances[2], c.received[2]) << c.label;
    // The three changes must add up to the whole income, so no share is lost to an overdrawn
    // account.
    EXPECT_DOUBLE_EQ(
        value("a_cash") + value("b_cash") + value("c_cash") - c.balances[0] - c.balances[1] - c.balances[2], 300)
        << c.label;
  }
}

// A copy of the state, as a settlement preview makes, keeps the balances it was made with, however
// often the run deposits afterwards.
TEST_F(IncomeDepositsTest, DepositsLeaveEveryCopyOfTheStateAsItWas) {
  start({account("checking", 500)});
  // Taken before the first deposit; later deposits change balances in place through their handles,
  // and this copy must not see them.
  const RunState atStart = state_;
  creditCash(*runner_, state_, incomeTime(2025, 1, 31), 1000);
  creditCash(*runner_, state_, incomeTime(2025, 2, 28), 1000);
  // Holds 500 and two deposits of 1000. The March deposit reaches only the live state, which ends
  // at 3500 while this copy stays at 2500.
  const RunState afterFebruary = state_;
  creditCash(*runner_, state_, incomeTime(2025, 3, 31), 1000);

  EXPECT_DOUBLE_EQ(value("checking_cash"), 3500);
  EXPECT_DOUBLE_EQ(entityById(afterFebruary, "checking_cash")->value, 2500);
  EXPECT_DOUBLE_EQ(entityById(atStart, "checking_cash")->value, 500);
}

TEST_F(IncomeDepositsTest, NothingOrLessIsNotDeposited) {
  // With no accounts at all, any deposit that got through would have to open the pool, so a
  // missing pool proves that nothing was deposited.
  start({});
  creditCash(*runner_, state_, incomeTime(2025, 1, 31), 0);
  creditCash(*runner_, state_, incomeTime(2025, 1, 31), -5);
  EXPECT_EQ(entityById(state_, "income_pool"), nullptr);
  // An income of zero returns before it reaches the tax processor, which is why the year has no
  // record, not even an empty one.
  EXPECT_DOUBLE_EQ(pay(monthlyIncome(0), incomeTime(2025, 1, 31), at(2025, 1, 1)), 0);
  EXPECT_TRUE(runner_->taxProcessorManager().forYear(2025).records().empty());
}

}  // namespace
}  // namespace kestrova::engine
