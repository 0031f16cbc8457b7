/*
 * Exercises the savings-rate variable through small plans whose results can be worked out by hand.
 * The helpers build a variable, a rule and a context, with an income of 100,000 so that a rate of
 * 0.15 reads as 15,000 a year. The first tests apply a rate and inspect the rescaled rules and the
 * pieces of the offset rows, the next ones follow the automatic range and its widening, and the
 * last ones pin error texts, the order of checks and the JSON form. Messages are compared in full,
 * so a change of wording in the variable has to be made here as well.
 */
#include "engine/solver/savings_rate_variable.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "engine/base/errors.h"
#include "engine/solver/solver_variable_test_support.h"

namespace kestrova::engine {
namespace {

using testing::expenseRow;
using testing::planEnd;
using testing::planOf;
using testing::planStart;
using ::testing::StrEq;
using ::testing::ThrowsMessage;

const SolverDomain rates{.min = 0, .max = 0.3, .step = 0.005, .unitLabel = "rate"};

// The constructor checks nothing, so the validation tests can use this helper to build variables
// with empty lists, duplicates or an income of 0.
SavingsRateVariable savingsInto(std::vector<std::string> rules, std::vector<std::string> offsets,
                                SolverDomain domain = rates, double income = 100'000) {
  return SavingsRateVariable(std::move(rules), std::move(offsets), income, std::move(domain));
}

// The amount is per occurrence, not per year: 500 with the default monthly frequency is 6,000 a
// year, while 600 quarterly is 2,400.
std::shared_ptr<const FixedAmountAutoInvestment> fixedRule(std::string id, double amount,
                                                           Frequency frequency = Frequency::monthly,
                                                           std::optional<DateTime> start = std::nullopt,
                                                           std::optional<DateTime> end = std::nullopt) {
  return std::make_shared<const FixedAmountAutoInvestment>(
      AutoInvestmentParams{.id = id,
                           .name = "Rule " + id,
                           .sourceCashEntityId = "cash",
                           .targetInvestmentAccountId = "brokerage",
                           .frequency = frequency,
                           .startDate = start,
                           .endDate = end},
      FixedAmountAutoInvestment::Params{.amount = amount});
}

// The cast is to a reference, so a rule of another kind throws std::bad_cast and fails the test
// instead of yielding a null pointer.
double amountOf(const AutoInvestmentPtr& rule) {
  return dynamic_cast<const FixedAmountAutoInvestment&>(*rule).amount;
}

// An empty baseline is passed on as it is, which is how the missing-baseline error is provoked.
SolverMutationContext withBaseline(FinancialPlanPtr plan, std::optional<double> baseline) {
  return {.plan = std::move(plan), .simulator = SolverSimulator::deterministic, .baselineFreeCashFlow = baseline};
}

// One rule and one expense are left out of the variable on purpose to show that they come through
// untouched, and the offset row is dated by anchors to show what becomes of them.
TEST(SavingsRateVariableTest, TargetBeyondTheBaselineComesOutOfTheOffsetRow) {
  const auto other = fixedRule("other", 100);
  const auto groceries = expenseRow("groceries", 6'000);
  const auto living = expenseRow(
      "living", 50'000,
      {.startAnchor = DateAnchor{.userId = "a", .monthsOffset = -600}, .endAnchor = DateAnchor{.userId = "a"}});
  const auto plan = planOf({.expenses = {groceries, living}, .autoInvestments = {other, fixedRule("save", 500)}});

  const auto mutation = savingsInto({"save"}, {"living"}).apply(withBaseline(plan, 5'000), 0.15);

  // 15 % of 100,000 a year is 1,250 a month.
  ASSERT_EQ(mutation.plan->autoInvestments.size(), 2u);
  // This compares pointers: a rule that is not a target must be the very same object, not an equal
  // copy.
  EXPECT_EQ(mutation.plan->autoInvestments[0], other);
  EXPECT_EQ(mutation.plan->autoInvestments[1]->id, "save");
  EXPECT_EQ(amountOf(mutation.plan->autoInvestments[1]), 1'250);
  EXPECT_EQ(mutation.plan->autoInvestments[1]->targetInvestmentAccountId, "brokerage");
  // The plan passed in must keep its old amount, because the same plan serves the next candidate.
  EXPECT_EQ(amountOf(plan->autoInvestments[1]), 500);
  // 15,000 asked for, 5,000 already unspent: 10,000 less living, over the whole plan.
  ASSERT_EQ(mutation.plan->expenses.size(), 2u);
  EXPECT_EQ(mutation.plan->expenses[0], groceries);
  const Expense& piece = *mutation.plan->expenses[1];
  EXPECT_EQ(piece.id, "living");
  // The yearly amount and the value both drop by 10,000, while inflationAdjustedValue below keeps
  // the 50,000 of the original row.
  EXPECT_EQ(piece.annualAmount, 40'000);
  EXPECT_EQ(piece.value, 40'000);
  EXPECT_EQ(piece.inflationAdjustedValue, 50'000);
  EXPECT_EQ(piece.startDate, planStart);
  EXPECT_EQ(piece.endDate, planEnd);
  EXPECT_EQ(piece.inflationBaseDate, planStart);
  // The anchors are cleared because the piece now carries the explicit dates checked above.
  EXPECT_FALSE(piece.startAnchor.has_value());
  EXPECT_FALSE(piece.endAnchor.has_value());
  // A savings rate acts through the plan alone, so the mutation brings no assumption overrides.
  EXPECT_FALSE(mutation.assumptionOverrides.has_value());
}

// The rule saves nothing before 2030, so the row has to be cut at that date and only the later
// piece may change.
TEST(SavingsRateVariableTest, ARuleThatStartsLaterSplitsTheOffsetRow) {
  const DateTime ruleStart = DateTime::utc(2030, 1, 1);
  const auto plan = planOf({.expenses = {expenseRow("living", 50'000)},
                            .autoInvestments = {fixedRule("save", 500, Frequency::monthly, ruleStart)}});
  const auto variable = savingsInto({"save"}, {"living"});

  // At 0.15 the rule asks for 15,000, which is 10,000 more than the 5,000 left unspent, so 50,000
  // falls to 40,000. At 0.02 it asks for 2,000, which frees 3,000 and lifts the row to 53,000.
  const struct {
    double candidate;
    double laterAmount;
  } cases[] = {{0.15, 40'000}, {0.02, 53'000}};  // a target below the baseline raises the row
  for (const auto& [candidate, laterAmount] : cases) {
    const auto mutation = variable.apply(withBaseline(plan, 5'000), candidate);
    const auto& expenses = mutation.plan->expenses;
    ASSERT_EQ(expenses.size(), 2u);
    // The first piece keeps the row's id; the later one gets a suffix, so the two ids stay
    // distinct.
    EXPECT_EQ(expenses[0]->id, "living");
    // The baseline is not handed to the row in this span either, or the amount would be 55,000.
    EXPECT_EQ(expenses[0]->annualAmount, 50'000);  // no rule saves yet
    EXPECT_EQ(expenses[0]->startDate, planStart);
    EXPECT_EQ(expenses[0]->endDate, ruleStart);
    EXPECT_EQ(expenses[1]->id, "living__solver-seg-1");
    EXPECT_EQ(expenses[1]->annualAmount, laterAmount);
    EXPECT_EQ(expenses[1]->startDate, ruleStart);
    EXPECT_EQ(expenses[1]->endDate, planEnd);
    // The later piece keeps the base date of the original row instead of taking its own start in
    // 2030.
    EXPECT_EQ(expenses[1]->inflationBaseDate, planStart);
  }
}

// Travel runs only from 2028 to 2040 and living over the whole plan. Living is cut just once, in
// 2030: neither the start nor the end of travel adds a cut, so its reduced amount goes on after
// 2040 although travel has ended by then.
TEST(SavingsRateVariableTest, OffsetRowsShareASegmentByWhatIsActiveAtItsStart) {
  const DateTime ruleStart = DateTime::utc(2030, 1, 1);
  const DateTime travelStart = DateTime::utc(2028, 1, 1);
  const DateTime travelEnd = DateTime::utc(2040, 1, 1);
  const DateTime ownBase = DateTime::utc(2020, 6, 1);
  const auto plan =
      planOf({.expenses = {expenseRow("living", 50'000, {.inflationBaseDate = ownBase}),
                           expenseRow("travel", 10'000, {.startDate = travelStart, .endDate = travelEnd})},
              .autoInvestments = {fixedRule("save", 500, Frequency::monthly, ruleStart)}});
  const auto mutation = savingsInto({"save"}, {"living", "travel"}).apply(withBaseline(plan, 5'000), 0.15);
  const auto& expenses = mutation.plan->expenses;

  // From 2030 both rows are active: 10,000 less is shared 50 : 10.
  ASSERT_EQ(expenses.size(), 4u);
  EXPECT_EQ(expenses[0]->annualAmount, 50'000);
  // Living bears 50/60 of the 10,000, about 8,333, and drops to about 41,667. Travel bears the
  // other 1,667 or so and drops to about 8,333. The fractions do not come out even, hence the
  // tolerant comparison.
  EXPECT_DOUBLE_EQ(expenses[1]->annualAmount, 50'000 - 10'000 * 50.0 / 60.0);
  // A base date set on the row is kept, even one before the plan starts.
  EXPECT_EQ(expenses[1]->inflationBaseDate, ownBase);
  EXPECT_EQ(expenses[2]->id, "travel");
  EXPECT_EQ(expenses[2]->annualAmount, 10'000);
  EXPECT_EQ(expenses[2]->startDate, travelStart);
  EXPECT_EQ(expenses[2]->endDate, ruleStart);
  // Travel has no base date of its own, so its start in 2028 takes that role, for the later piece
  // as well.
  EXPECT_EQ(expenses[2]->inflationBaseDate, travelStart);
  EXPECT_EQ(expenses[3]->id, "travel__solver-seg-1");
  EXPECT_DOUBLE_EQ(expenses[3]->annualAmount, 10'000 - 10'000 * 10.0 / 60.0);
  EXPECT_EQ(expenses[3]->endDate, travelEnd);
  EXPECT_EQ(expenses[3]->inflationBaseDate, travelStart);
}

// The rule asks for 15,000 with nothing unspent, yet the row holds only 1,000. The cut stops at 0
// instead of leaving a negative expense of -14,000.
TEST(SavingsRateVariableTest, AReductionBeyondTheRowLeavesItAtZero) {
  const auto plan = planOf({.expenses = {expenseRow("living", 1'000)}, .autoInvestments = {fixedRule("save", 10)}});
  EXPECT_EQ(savingsInto({"save"}, {"living"}).apply(withBaseline(plan, 0), 0.15).plan->expenses[0]->annualAmount, 0);
}

TEST(SavingsRateVariableTest, RulesShareTheTargetByYearlyAmount) {
  // 7,200 and 2,400 a year: three quarters and one quarter of 12,000.
  const DateTime smallEnd = DateTime::utc(2040, 1, 1);
  // Both rules pay 600 at a time, so a split by amount per occurrence would be even; the different
  // frequencies show that the yearly amount decides.
  const auto plan = planOf({.expenses = {expenseRow("living", 50'000)},
                            .autoInvestments = {fixedRule("big", 600), fixedRule("small", 600, Frequency::quarterly,
                                                                                 std::nullopt, smallEnd)}});
  const auto mutation = savingsInto({"big", "small"}, {"living"}).apply(withBaseline(plan, 2'000), 0.12);
  // Big gets 9,000 a year over 12 months and small gets 3,000 over 4 quarters, which happens to be
  // 750 each time for both.
  EXPECT_DOUBLE_EQ(amountOf(mutation.plan->autoInvestments[0]), 750);
  EXPECT_DOUBLE_EQ(amountOf(mutation.plan->autoInvestments[1]), 750);
  // Both save until 2040 (all of 10,000), then only the larger one (three quarters of it).
  const auto& expenses = mutation.plan->expenses;
  ASSERT_EQ(expenses.size(), 2u);
  EXPECT_EQ(expenses[0]->annualAmount, 40'000);
  EXPECT_EQ(expenses[0]->endDate, smallEnd);
  // After 2040 big saves 9,000 and is credited with only three quarters of the 2,000 baseline,
  // that is 1,500. The row therefore gives up 7,500; crediting the whole baseline would give
  // 43,000 instead.
  EXPECT_EQ(expenses[1]->annualAmount, 42'500);

  // Rules that save nothing today take equal parts.
  const auto idle = planOf({.expenses = {expenseRow("living", 50'000)},
                            .autoInvestments = {fixedRule("m", 0), fixedRule("y", 0, Frequency::annual)}});
  const auto even = savingsInto({"m", "y"}, {"living"}).apply(withBaseline(idle, 0), 0.12);
  // Each rule takes 6,000 of the 12,000: 500 a month for one, a single yearly payment of 6,000 for
  // the other.
  EXPECT_EQ(amountOf(even.plan->autoInvestments[0]), 500);
  EXPECT_EQ(amountOf(even.plan->autoInvestments[1]), 6'000);
}

TEST(SavingsRateVariableTest, AutomaticRangeAndWideningStopAtTheOffsetCeiling) {
  const auto plan = planOf({.expenses = {expenseRow("living", 30'000), expenseRow("travel", 10'000)},
                            .autoInvestments = {fixedRule("save", 500)}});
  const auto context = withBaseline(plan, 10'000);
  // Ceiling (10,000 + 40,000) ÷ 100,000 = 0.5; guess 2 × 10,000 ÷ 100,000 = 0.2.
  auto variable = savingsInto({"save"}, {"living", "travel"});
  SolverDomain domain = variable.automaticInitialDomain(context);
  EXPECT_EQ(domain, (SolverDomain{.min = 0, .max = 0.2, .step = 0.005, .unitLabel = "rate"}));
  std::vector<double> maxima;
  // Widening starts from the variable's own domain, so each round needs a variable made with the
  // domain just found. The loop ends when no wider domain comes back: 0.2 doubles to 0.4, the next
  // doubling is held at 0.5, and then the ceiling is reached.
  while (const auto wider = variable.withDomain(domain)->expandedAutomaticDomain(context, SolverDomainEdge::upper)) {
    domain = *wider;
    maxima.push_back(domain.max);
  }
  EXPECT_EQ(maxima, (std::vector<double>{0.4, 0.5}));
  EXPECT_EQ(variable.expandedAutomaticDomain(context, SolverDomainEdge::lower), std::nullopt);
}

TEST(SavingsRateVariableTest, WithoutABaselineTheRangeIsTwentyStepsWithinTheCeiling) {
  const auto variable = savingsInto({"save"}, {"living"});
  // The rule's amount plays no part in the range, so only the offset row and the baseline vary.
  const auto rangeFor = [&](double offset, double baseline) {
    const auto plan = planOf({.expenses = {expenseRow("living", offset)}, .autoInvestments = {fixedRule("save", 1)}});
    return variable.automaticInitialDomain(withBaseline(plan, baseline)).max;
  };
  // Twenty steps of 0.005 make 0.1, well below the ceiling of 0.4.
  EXPECT_EQ(rangeFor(40'000, 0), 0.1);
  EXPECT_EQ(rangeFor(40'000, -3'000), 0.1);  // a shortfall counts as no baseline
  EXPECT_EQ(rangeFor(1'000, 0), 0.01);       // the ceiling, rounded down
  EXPECT_EQ(rangeFor(0, 0), 0.005);          // a ceiling of 0: one step
}

TEST(SavingsRateVariableTest, TheBaselineIsRequiredOutsideThePlanCheck) {
  const auto plan = planOf({.expenses = {expenseRow("living", 50'000)}, .autoInvestments = {fixedRule("save", 500)}});
  const auto variable = savingsInto({"save"}, {"living"});
  const std::string message =
      "A savings-rate solve needs SolverMutationContext.baselineFreeCashFlow. It is derived from a projection of the "
      "resolved plan and must be the same for every candidate.";
  const auto context = withBaseline(plan, std::nullopt);
  EXPECT_THAT([&] { variable.apply(context, 0.1); }, ThrowsMessage<ArgumentError>(StrEq(message)));
  EXPECT_THAT([&] { variable.automaticInitialDomain(context); }, ThrowsMessage<ArgumentError>(StrEq(message)));
  // The upper edge is needed here, as the lower edge gets its answer before the baseline is looked
  // at.
  EXPECT_THAT([&] { variable.expandedAutomaticDomain(context, SolverDomainEdge::upper); },
              ThrowsMessage<ArgumentError>(StrEq(message)));
  // The same plan passes without a baseline, because the plan check supplies 0 for its trial
  // applications.
  EXPECT_NO_THROW(variable.validateAgainstPlan(plan, "solver.variable", std::nullopt));
}

TEST(SavingsRateVariableTest, PlanCheckMessagesInOrder) {
  // This rule is present in the plan, so it gets past the missing-id check and fails on its kind.
  const auto percentage = std::make_shared<const IncomePercentageAutoInvestment>(
      AutoInvestmentParams{.id = "pct", .name = "Payroll"},
      IncomePercentageAutoInvestment::Params{.incomePercentage = 0.1});
  // The lump and stopped rules carry an amount but have 0 occurrences a year, so there is no
  // yearly total to scale.
  const auto plan =
      planOf({.expenses = {expenseRow("living", 50'000)},
              .autoInvestments = {fixedRule("save", 500), percentage, fixedRule("lump", 5'000, Frequency::oneTime),
                                  fixedRule("stopped", 5'000, Frequency::never)}});
  // Several cases hold more than one fault, and the expected text shows which is reported first.
  // In the first, x and y are missing, pct is of the wrong kind and nope is no expense row; the
  // missing rules win and are listed together in the order given.
  const struct {
    SavingsRateVariable variable;
    const char* message;
  } cases[] = {
      {savingsInto({"x", "pct", "y"}, {"nope"}),
       "solver.variable.targetRuleIds names auto-investment rule(s) not present in plan \"plan-1\": x, y"},
      {savingsInto({"save", "pct"}, {"nope"}),
       "solver.variable.targetRuleIds names \"Payroll\" (pct), which is a incomePercentage rule. A savings-rate solve "
       "can only set fixed-amount contributions; deselect it or convert it to a fixed amount."},
      {savingsInto({"lump"}, {"living"}),
       "solver.variable.targetRuleIds names \"Rule lump\" (lump), whose frequency oneTime has no recurring annual "
       "amount to scale."},
      {savingsInto({"stopped"}, {"living"}),
       "solver.variable.targetRuleIds names \"Rule stopped\" (stopped), whose frequency never has no recurring annual "
       "amount to scale."},
      {savingsInto({"save"}, {"nope", "living", "gone"}),
       "solver.variable.offsetExpenseIds names expense row(s) not present in plan \"plan-1\": nope, gone"},
  };
  for (const auto& [variable, message] : cases) {
    EXPECT_THAT([&] { variable.validateAgainstPlan(plan, "solver.variable", std::nullopt); },
                ThrowsMessage<ArgumentError>(StrEq(message)));
  }
}

TEST(SavingsRateVariableTest, ValidationMessages) {
  const std::string label = "solver.variable";
  // Faults are stacked here too: the negative minimum comes with two empty lists, and the doubled
  // rule id with an empty offset list, so moving a check in validate makes a case fail.
  const struct {
    SavingsRateVariable variable;
    std::string message;
  } cases[] = {
      {savingsInto({"r"}, {"e"}, {.min = 0.3, .max = 0.3, .step = 0.005}),
       label + ".domain.min (0.3) must be less than " + label + ".domain.max (0.3)"},
      {savingsInto({}, {}, {.min = -0.1, .max = 0.3, .step = 0.005}),
       label + ".domain.min must not be negative for a savings-rate solve, got -0.1"},
      {savingsInto({}, {}),
       label + " must name either targetRuleIds or a synthesizedTarget, not both and not neither; the candidate needs "
               "exactly one place to land"},
      {savingsInto({"r", "r"}, {}), label + ".targetRuleIds contains a duplicate: r"},
      {savingsInto({"r"}, {}),
       label + ".offsetExpenseIds must name at least one expense row. Saving more has to come out of spending; with "
               "no offset row the solve would only move money into and out of cash"},
      {savingsInto({"r"}, {"e", "f", "e"}), label + ".offsetExpenseIds contains a duplicate: e"},
      {savingsInto({"r"}, {"e"}, rates, 0),
       label + ".referenceAnnualIncome must be positive and finite, got 0.0. A household with no earned income cannot "
               "be asked for a savings rate."},
      {savingsInto({"r"}, {"e"}, rates, std::numeric_limits<double>::infinity()),
       label + ".referenceAnnualIncome must be positive and finite, got Infinity. A household with no earned income "
               "cannot be asked for a savings rate."},
  };
  for (const auto& [variable, message] : cases) {
    EXPECT_THAT([&] { variable.validate(label); }, ThrowsMessage<ArgumentError>(StrEq(message)));
  }
  // The same settings with the default domain and income pass, which ties the failures above to
  // the one value each case changes.
  EXPECT_NO_THROW(savingsInto({"r"}, {"e"}).validate(label));
}

TEST(SavingsRateVariableTest, DocumentObjectiveAndNewDomain) {
  const auto variable = savingsInto({"r1", "r2"}, {"e"});
  // Comparing the dumped text fixes the order of the keys as well as the values, and shows that
  // whole numbers are written as doubles, such as 0.0.
  EXPECT_EQ(variable.toJson().dump(),
            R"({"type":"savingsRate","targetRuleIds":["r1","r2"],"offsetExpenseIds":["e"],"cashRetainedFraction":0.0,)"
            R"("referenceAnnualIncome":100000.0,"domain":{"min":0.0,"max":0.3,"step":0.005,"unitLabel":"rate"}})");
  EXPECT_TRUE(variable.supportsObjective(SolverObjective::minFeasible));
  EXPECT_FALSE(variable.supportsObjective(SolverObjective::maxFeasible));
  const SolverDomain other{.min = 0, .max = 0.1, .step = 0.01};
  const auto moved = variable.withDomain(other);
  // Only the domain may differ in the new variable; the income and rule ids are read back to show
  // that they were carried over.
  EXPECT_EQ(moved->domain(), other);
  EXPECT_EQ(moved->toJson()["referenceAnnualIncome"], 100'000.0);
  EXPECT_EQ(moved->toJson()["targetRuleIds"], variable.toJson()["targetRuleIds"]);
}

}  // namespace
}  // namespace kestrova::engine
