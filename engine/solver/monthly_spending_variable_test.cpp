/*
 * Pins down how the spending variable rewrites a plan, proposes and widens its range, and words
 * its errors. The tests build small plans from the shared helpers and call the variable directly,
 * without a solver or a simulation. Amounts on rows are yearly while candidates and domains are
 * monthly, so the expected numbers carry a factor of 12.
 */
#include "engine/solver/monthly_spending_variable.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/base/errors.h"
#include "engine/plan/constant_assumption_generators.h"
#include "engine/solver/solver_variable_test_support.h"

namespace kestrova::engine {
namespace {

using testing::contextOf;
using testing::expenseRow;
using testing::planOf;
using ::testing::StrEq;
using ::testing::ThrowsMessage;

// The default domain of the tests; its step and unit label reappear in the automatic ranges
// expected below.
const SolverDomain dollarsPerMonth{.min = 0, .max = 5000, .step = 100, .unitLabel = "$/month"};

MonthlySpendingVariable spendingOn(std::vector<std::string> ids, SolverDomain domain = dollarsPerMonth) {
  return MonthlySpendingVariable(std::move(ids), std::move(domain));
}

TEST(MonthlySpendingVariableTest, SharesTheMonthlyTotalInTodaysProportions) {
  // Carries an adjusted value, an end date and an anchor, so the test can see that the copied row
  // keeps them.
  const auto housing = expenseRow("housing", 24'000,
                                  {.inflationAdjustedValue = 20'000,
                                   .endDate = DateTime::utc(2050, 1, 1),
                                   .startAnchor = DateAnchor{.userId = "a", .monthsOffset = -12}});
  const auto travel = expenseRow("travel", 12'000);
  const auto insurance = expenseRow("insurance", 2'400);
  const auto income = std::make_shared<const Income>(IncomeParams{.flow = {.id = "job", .annualAmount = 90'000}});
  // Insurance sits between the two target rows, which shows that the rewritten list keeps the
  // plan's order.
  const auto plan = planOf({.expenses = {housing, insurance, travel},
                            .assumptionGenerators = {std::make_shared<ConstantCapitalGrowthRateGenerator>(0.05)},
                            .incomes = {income}});

  // 4500 a month is 54000 a year. Housing holds 24000 of the targets' 36000, or two thirds, and
  // gets 36000; travel gets the remaining 18000. Insurance counts neither in the total nor in the
  // result.
  const auto mutation = spendingOn({"housing", "travel"}).apply(contextOf(plan), 4'500);

  const auto& expenses = mutation.plan->expenses;
  ASSERT_EQ(expenses.size(), 3u);
  EXPECT_EQ(expenses[0]->id, "housing");
  EXPECT_EQ(expenses[0]->annualAmount, 36'000);
  EXPECT_EQ(expenses[0]->value, 36'000);
  // Only the amount changes: the row keeps its adjusted value, dates and anchors.
  EXPECT_EQ(expenses[0]->inflationAdjustedValue, 20'000);
  EXPECT_EQ(expenses[0]->endDate, DateTime::utc(2050, 1, 1));
  EXPECT_EQ(expenses[0]->startAnchor, housing->startAnchor);
  EXPECT_EQ(expenses[2]->id, "travel");
  EXPECT_EQ(expenses[2]->annualAmount, 18'000);
  EXPECT_EQ(expenses[2]->value, 18'000);
  // What the candidate does not touch is the very same object.
  EXPECT_EQ(expenses[1], insurance);
  EXPECT_EQ(mutation.plan->incomes[0], income);
  EXPECT_EQ(mutation.plan->assumptionGenerators[0], plan->assumptionGenerators[0]);
  EXPECT_EQ(mutation.plan->taxPolicy, plan->taxPolicy);
  EXPECT_FALSE(mutation.assumptionOverrides.has_value());
  // The input plan is left as it was.
  EXPECT_EQ(plan->expenses[0], housing);
  EXPECT_EQ(housing->annualAmount, 24'000);
}

// With a total of 0 the 12000 a year is split by the number of target ids, which gives 6000 each.
TEST(MonthlySpendingVariableTest, RowsThatSpendNothingShareEqually) {
  const auto plan = planOf({.expenses = {expenseRow("a", 0), expenseRow("b", 0)}});
  const auto mutation = spendingOn({"a", "b"}).apply(contextOf(plan), 1'000);
  EXPECT_EQ(mutation.plan->expenses[0]->annualAmount, 6'000);
  EXPECT_EQ(mutation.plan->expenses[1]->annualAmount, 6'000);
}

TEST(MonthlySpendingVariableTest, AutomaticRangeReachesTwiceTodaysSpending) {
  const auto spending =
      planOf({.expenses = {expenseRow("a", 12'000), expenseRow("b", 6'000), expenseRow("c", 50'000)}});
  // Rows a and b make 18000 a year, or 1500 a month, which doubles to 3000. Row c is not a target,
  // so its 50000 leaves the range alone.
  EXPECT_EQ(spendingOn({"a", "b"}).automaticInitialDomain(contextOf(spending)),
            (SolverDomain{.min = 0, .max = 3'000, .step = 100, .unitLabel = "$/month"}));
  // Nothing spent today: twenty steps; the variable's own min plays no part.
  const auto nothing = planOf({.expenses = {expenseRow("a", 0)}});
  EXPECT_EQ(spendingOn({"a"}, {.min = 500, .max = 900, .step = 100}).automaticInitialDomain(contextOf(nothing)),
            (SolverDomain{.min = 0, .max = 2'000, .step = 100}));
  // Rounded up to the step.
  const auto odd = planOf({.expenses = {expenseRow("a", 1'230)}});
  // 1230 a year is 102.5 a month; doubled it is 205, and the next multiple of 100 is 300.
  EXPECT_EQ(spendingOn({"a"}).automaticInitialDomain(contextOf(odd)).max, 300);
}

TEST(MonthlySpendingVariableTest, WideningDoublesTheUpperEndUpToABillion) {
  // An empty plan is enough, because widening works from the variable's own domain and does not
  // look up the target rows.
  const auto context = contextOf(planOf({}));
  const auto widen = [&](SolverDomain domain, SolverDomainEdge edge) {
    return spendingOn({"a"}, domain).expandedAutomaticDomain(context, edge);
  };
  EXPECT_EQ(widen({.min = 0, .max = 3'000, .step = 100, .unitLabel = "$/month"}, SolverDomainEdge::upper),
            (SolverDomain{.min = 0, .max = 6'000, .step = 100, .unitLabel = "$/month"}));
  // Doubling would give 1.6e9, so the limit decides the new upper end.
  EXPECT_EQ(widen({.min = 0, .max = 8e8, .step = 100}, SolverDomainEdge::upper)->max, 1e9);
  // Already at the limit there is no wider range to offer, which differs from returning the same
  // range again.
  EXPECT_EQ(widen({.min = 0, .max = 1e9, .step = 100}, SolverDomainEdge::upper), std::nullopt);
  // The lower edge stays put even when the range starts above 0.
  EXPECT_EQ(widen({.min = 1'000, .max = 3'000, .step = 100}, SolverDomainEdge::lower), std::nullopt);
}

// Each variable breaks a single rule, so the full message identifies the check that threw. The
// label passed to validate is the prefix of the field names in the text.
TEST(MonthlySpendingVariableTest, ValidationMessages) {
  const struct {
    MonthlySpendingVariable variable;
    const char* message;
  } cases[] = {
      {spendingOn({"a"}, {.min = 0, .max = 0, .step = 100}),
       "solver.variable.domain.min (0.0) must be less than solver.variable.domain.max (0.0)"},
      {spendingOn({}),
       "solver.variable.targetExpenseIds must name at least one expense row; a spending solve with no target rows "
       "would report a constant"},
      {spendingOn({"a", "b", "a"}), "solver.variable.targetExpenseIds contains a duplicate: a"},
  };
  for (const auto& [variable, message] : cases) {
    EXPECT_THAT([&] { variable.validate("solver.variable"); }, ThrowsMessage<ArgumentError>(StrEq(message)));
  }
  EXPECT_NO_THROW(spendingOn({"a", "b"}).validate("solver.variable"));
}

// Row b exists and is left out of the message; z comes before a because the ids are listed as the
// variable holds them, not sorted.
TEST(MonthlySpendingVariableTest, PlanCheckListsMissingRowsInTargetOrder) {
  const auto plan = planOf({.expenses = {expenseRow("b", 100)}});
  EXPECT_NO_THROW(spendingOn({"b"}).validateAgainstPlan(plan, "solver.variable", std::nullopt));
  EXPECT_THAT(
      [&] {
        spendingOn({"z", "b", "a"}).validateAgainstPlan(plan, "solver.variable", std::nullopt);
      },
      ThrowsMessage<ArgumentError>(
          StrEq("solver.variable.targetExpenseIds names expense row(s) not present in plan \"plan-1\": z, a")));
}

TEST(MonthlySpendingVariableTest, DocumentObjectiveAndNewDomain) {
  const auto variable = spendingOn({"a", "b"});
  // Compares the dumped text, so the order of the keys and the way numbers are written are fixed
  // along with the values.
  EXPECT_EQ(variable.toJson().dump(), R"({"type":"monthlySpending","targetExpenseIds":["a","b"],"mode":"setTotal",)"
                                      R"("domain":{"min":0.0,"max":5000.0,"step":100.0,"unitLabel":"$/month"}})");
  EXPECT_TRUE(variable.supportsObjective(SolverObjective::maxFeasible));
  // Spending is asked for as a maximum, so the minimising objective is turned down.
  EXPECT_FALSE(variable.supportsObjective(SolverObjective::minFeasible));
  const SolverDomain other{.min = 0, .max = 100, .step = 10};
  const auto moved = variable.withDomain(other);
  EXPECT_EQ(moved->domain(), other);
  // Changing the domain must keep the target rows, since the discovery goes on with the variable
  // that withDomain returns.
  EXPECT_EQ(moved->toJson()["targetExpenseIds"], variable.toJson()["targetExpenseIds"]);
  // The answer is the candidate itself, even though this plan has no expense rows and 1234.5 lies
  // outside the new domain.
  EXPECT_EQ(moved->answerValue(contextOf(planOf({})), 1'234.5), 1'234.5);
  EXPECT_EQ(moved->annualStandardDeviation(), std::nullopt);
}

}  // namespace
}  // namespace kestrova::engine
