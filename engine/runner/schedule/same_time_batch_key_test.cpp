/*
 * Checks which incomes and expenses get a batch key, when two keys are equal, and when the run's
 * holdings forbid merging. Most tests read incomes or expenses from a small plan document, wrap
 * them in checkpoints that agree in everything but the entity, and compare the keys. The grouping
 * of a whole batch by findSameTimeGroups is not exercised here; the last test works on a RunState
 * instead of keys.
 */
#include "engine/runner/schedule/same_time_batch_key.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/plan/auto_investment.h"
#include "engine/runner/loop/runner_test_support.h"
#include "engine/runner/state/run_entities_test_support.h"
#include "engine/state/basic_entity.h"

namespace kestrova::engine {
namespace {

using testing::planOf;

const DateTime payday = DateTime::utc(2030, 3, 31, 23, 59, 59, 556);

// Time, frequency and window are the same for every entity, so a difference between two keys can
// come only from the entity or the policy.
CheckPointEvent checkpointOf(EntityPtr entity) {
  return CheckPointEvent(payday, std::move(entity), Frequency::monthly, 556, DateTime::utc(2030, 3, 1), std::nullopt);
}

// The incomes of a plan document, in order.
std::vector<IncomePtr> incomesOf(const Json& incomes) {
  return planOf(2030, 2030, {{"incomes", incomes}}).incomes;
}

// Starts from one pension and changes one field at a time: fields outside the key must leave it
// equal, fields inside it must not.
TEST(SameTimeBatchKeyTest, IncomesShareAKeyOnlyWhenEveryFieldTheHandlingReadsAgrees) {
  const Json pension = Json::parse(R"({"id": "a", "name": "A", "type": "pension", "annualAmount": 12000.0,
                                       "frequency": "monthly", "withholdingRate": 0.1, "sourceName": "Acme",
                                       "ownerId": "alex", "inflationAdjusted": false})");
  const IncomeDepositPolicy policy;
  const OrderedMap<std::string, AutoInvestmentContext> noInvestments;
  // The checkpoint is a temporary, which is fine for an income key: it holds its own copies of the
  // times, strings and deposit rule.
  const auto keyOf = [&](const IncomePtr& income) {
    return incomeBatchKeyOf(checkpointOf(income), policy, noInvestments);
  };
  const IncomePtr base = incomesOf(Json::array({pension})).front();

  // Another id, name and amount merge: the merged income pays their sum.
  Json twin = pension;
  twin["id"] = "b";
  twin["name"] = "B";
  twin["annualAmount"] = 5000.0;
  EXPECT_EQ(keyOf(incomesOf(Json::array({twin})).front()), keyOf(base));

  // The pension sets no dates, growth rate or net investment flag, so those rows compare a set
  // value with an unset one; the others replace a value, such as the rate 0.1 with 0.2.
  const struct {
    const char* field;
    Json value;
  } differences[] = {
      {"type", "annuity"},
      {"frequency", "quarterly"},
      {"withholdingRate", 0.2},
      {"sourceName", "Other"},
      {"ownerId", "sam"},
      {"annualGrowthRate", 0.02},
      {"inflationAdjusted", true},
      {"startDate", "2029-05-01T00:00:00Z"},
      {"endDate", "2040-12-31T00:00:00Z"},
      {"inflationBaseDate", "2025-01-01T00:00:00Z"},
      {"isNetInvestmentIncome", true},
  };
  for (const auto& difference : differences) {
    // A fresh copy each time keeps the changes from adding up, so a failure points to the one
    // field named in the message.
    Json other = pension;
    other[difference.field] = difference.value;
    const auto key = keyOf(incomesOf(Json::array({other})).front());
    // A missing key would also be unequal to the base key, and it must not be dereferenced, so its
    // presence is checked first.
    ASSERT_TRUE(key) << difference.field;
    EXPECT_NE(*key, *keyOf(base)) << difference.field;
  }
}

// Covers what lies outside the income itself: the deposit rule the policy picks for its type, and
// the investments that take a share of it.
TEST(SameTimeBatchKeyTest, DepositRulesAndIncomeInvestmentsTellIncomesApart) {
  const auto incomes = incomesOf(Json::parse(R"([
      {"id": "p", "name": "P", "type": "pension", "annualAmount": 1000.0, "frequency": "monthly"},
      {"id": "r", "name": "R", "type": "rentalIncome", "annualAmount": 1000.0, "frequency": "monthly"}])"));
  // Makes the investments map with a single entry, keyed by the investment's own id. Both
  // parameters are taken by value, so common can be used for several investments.
  const auto percentage = [](AutoInvestmentParams params, IncomePercentageAutoInvestment::Params share) {
    const auto investment = std::make_shared<const IncomePercentageAutoInvestment>(std::move(params), std::move(share));
    OrderedMap<std::string, AutoInvestmentContext> contexts;
    contexts.insertOrAssign(investment->id, {investment, 0.0});
    return contexts;
  };
  const AutoInvestmentParams common{
      .id = "tenth", .name = "Tenth", .sourceCashEntityId = "checking_cash", .targetInvestmentAccountId = "brokerage"};

  // Only the pension rule differs from the default policy, so the same income on the same
  // checkpoint gets another depositRule in its key.
  IncomeDepositPolicy splitsPensions;
  splitsPensions.perIncomeRules.insertOrAssign(IncomeType::pension, DepositRule{.allowSplitProportionally = true});
  const auto pensionKey = [&](const IncomeDepositPolicy& policy) {
    return incomeBatchKeyOf(checkpointOf(incomes[0]), policy, {});
  };
  EXPECT_NE(pensionKey(splitsPensions), pensionKey(IncomeDepositPolicy{}));

  // An investment fed by pensions sets aside a share of each pension deposit above a floor, so
  // pensions keep their own events; the rental income it does not take from still merges.
  const auto byType = percentage(common, {.incomePercentage = 0.1, .incomeSourceTypes = {IncomeType::pension}});
  EXPECT_FALSE(incomeBatchKeyOf(checkpointOf(incomes[0]), IncomeDepositPolicy{}, byType));
  EXPECT_TRUE(incomeBatchKeyOf(checkpointOf(incomes[1]), IncomeDepositPolicy{}, byType));

  // One that names its incomes keeps every income apart.
  const auto byId = percentage(common, {.incomePercentage = 0.1, .incomeSourceIds = {"p"}});
  // Refused by namesItsIncomes, before the investment is asked whether it applies to this income.
  EXPECT_FALSE(incomeBatchKeyOf(checkpointOf(incomes[0]), IncomeDepositPolicy{}, byId));
}

// Each key function must turn away the other's entity, as sameTimeBatchKeyOf relies on that when
// it falls through from income to expense.
TEST(SameTimeBatchKeyTest, OnlyExpenseCheckpointsAndOtherIncomeCheckpointsHaveKeys) {
  const FinancialPlan plan = planOf(2030, 2030, Json::parse(R"({
      "incomes": [{"id": "s", "name": "S", "type": "salary", "annualAmount": 1000.0, "frequency": "monthly"}],
      "expenses": [{"id": "l", "name": "L", "type": "livingExpense", "annualAmount": 100.0, "frequency": "monthly"},
                   {"id": "t", "name": "T", "type": "travel", "annualAmount": 100.0, "frequency": "monthly"}]})"));
  // Wages owe payroll tax per source, so they are never merged.
  EXPECT_FALSE(incomeBatchKeyOf(checkpointOf(plan.incomes[0]), IncomeDepositPolicy{}, {}));
  EXPECT_FALSE(expenseBatchKeyOf(checkpointOf(plan.incomes[0]), ExpenseWithdrawalPolicy{}));
  EXPECT_FALSE(incomeBatchKeyOf(checkpointOf(plan.expenses[0]), IncomeDepositPolicy{}, {}));

  // A named policy, not a temporary as above, because an expense key views its rule inside the
  // policy and is compared further down.
  ExpenseWithdrawalPolicy policy;
  const auto livingKey = expenseBatchKeyOf(checkpointOf(plan.expenses[0]), policy);
  ASSERT_TRUE(livingKey);
  // Living expense and travel are different types but have equal rules under the default policy,
  // so they share a key.
  EXPECT_EQ(expenseBatchKeyOf(checkpointOf(plan.expenses[1]), policy), livingKey);
  // Gives travel alone a rule of its own, which must part it from the living expense.
  policy.perExpenseRules.insertOrAssign(ExpenseType::travel,
                                        WithdrawalRule{.preferredCashEntityIds = {"savings_cash"}});
  EXPECT_NE(expenseBatchKeyOf(checkpointOf(plan.expenses[1]), policy), livingKey);
}

// The pension and the living expense would both get keys if their amounts were not negative, so
// the sign alone decides here.
TEST(SameTimeBatchKeyTest, FlowsBelowZeroKeepTheirOwnEvents) {
  // A flow below zero is reported but moves no money, so it cannot share a payment.
  const FinancialPlan plan = planOf(2030, 2030, Json::parse(R"({
      "incomes": [{"id": "p", "name": "P", "type": "pension", "annualAmount": -1200.0, "frequency": "monthly"}],
      "expenses": [{"id": "l", "name": "L", "type": "livingExpense", "annualAmount": -100.0, "frequency": "monthly"}]})"));
  EXPECT_FALSE(incomeBatchKeyOf(checkpointOf(plan.incomes[0]), IncomeDepositPolicy{}, {}));
  EXPECT_FALSE(expenseBatchKeyOf(checkpointOf(plan.expenses[0]), ExpenseWithdrawalPolicy{}));
}

// A positive savings balance stands beside each case, so one negative holding must be enough,
// whatever the total. The limit is strict: -0.001 stops merging and 0.0 does not.
TEST(SameTimeBatchKeyTest, AnyHoldingBelowZeroStopsMerging) {
  const struct {
    BasicEntity entity;
    bool allows;
  } cases[] = {
      {BasicEntity::cash("checking_cash", "Checking", -0.001), false},
      {BasicEntity::stock("brokerage_stock_0", "Stock", -5.0, Frequency::monthly), false},
      {BasicEntity::bond("brokerage_bond_1", "Bond", -5.0, Frequency::monthly), false},
      {BasicEntity::cash("checking_cash", "Checking", 0.0), true},
      // Not a holding: the out-of-funds test does not count it either.
      {BasicEntity::interest("checking_cash_interest", "Interest", -5.0), true},
  };
  for (const auto& c : cases) {
    // A new state for each case, so a negative holding from an earlier one cannot affect the next.
    RunState state;
    enterById(state.entities, "savings_cash",
              std::make_shared<BasicEntity>(BasicEntity::cash("savings_cash", "Savings", 100.0)));
    enterById(state.entities, c.entity.id, std::make_shared<BasicEntity>(c.entity));
    EXPECT_EQ(holdingsAllowMerging(state), c.allows) << c.entity.id << " " << c.entity.value;
  }
}

}  // namespace
}  // namespace kestrova::engine
