/*
 * Checks the retirement-month variable on small plans for a household of two, "a" and "b".
 * livingUntilRetirement supplies one expense that ends when "a" retires, anchoredPlan puts it in a
 * plan with the given milestones, and householdContext joins that plan with the couple. These
 * fixtures set the limits the tests expect: the expense's start bounds the earliest month, and the
 * final living year of "b" bounds the latest. Failures are compared by their whole message, so a
 * change of wording in the solver shows up here.
 */
#include "engine/solver/retirement_date_variable.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/base/errors.h"
#include "engine/solver/solver_variable_test_support.h"

namespace kestrova::engine {
namespace {

using testing::expenseRow;
using testing::planOf;
using ::testing::StrEq;
using ::testing::ThrowsMessage;

// Month indexes: year × 12 + month − 1.
constexpr double january2030 = 24'360;
// 2040 × 12 + 3 − 1 = 24482.
constexpr double march2040 = 24'482;
// 2026 × 12 + 2 − 1 = 24313, one month after the living costs start.
constexpr double february2026 = 24'313;
// 2057 × 12 + 12 − 1 = 24695, the last month in which "b" may retire.
constexpr double december2057 = 24'695;

// Ends in May 2033 (2033 × 12 + 4 = 24400), before the current retirement month of "a", June 2035
// (24425). The automatic range must therefore reach past this max.
const SolverDomain calendarMonths{.min = january2030, .max = 24'400, .step = 1, .unitLabel = "calendarMonth"};

// "a" lives to 95 (2065) by default; "b" to 85 (2057).
const UserAccountContext couple{.users = {{.id = "a", .birthYear = 1970}, {.id = "b", .birthYear = 1972}}};

RetirementDateVariable retirementOf(std::string userId, SolverDomain domain = calendarMonths) {
  return RetirementDateVariable(std::move(userId), std::move(domain));
}

// Living costs until "a" retires.
ExpensePtr livingUntilRetirement() {
  return expenseRow("living", 40'000, {.startDate = testing::planStart, .endAnchor = DateAnchor{.userId = "a"}});
}

FinancialPlanPtr anchoredPlan(std::vector<PlanUserMilestone> milestones) {
  return planOf({.expenses = {livingUntilRetirement()}, .milestones = std::move(milestones)});
}

// "b" has no retirement month, which lets the tests see one being filled in, and carries the
// longevity age that makes 2057 the household's limit.
const std::vector<PlanUserMilestone> bothRetiring{{.userId = "a", .retirementYear = 2035, .retirementMonth = 6},
                                                  {.userId = "b", .retirementYear = 2037, .longevityAge = 85}};

SolverMutationContext householdContext(FinancialPlanPtr plan) {
  return {.plan = std::move(plan), .simulator = SolverSimulator::deterministic, .userContext = couple};
}

TEST(RetirementDateVariableTest, EveryMemberRetiresInTheCandidateMonthAndAnchoredRowsFollow) {
  const auto plan = anchoredPlan(bothRetiring);
  const auto mutation = retirementOf("a").apply(householdContext(plan), march2040);
  // Both members move to March 2040 from different years. The longevity age of "b" must survive,
  // as only the two retirement fields are replaced.
  EXPECT_EQ(mutation.plan->milestones.users,
            (std::vector<PlanUserMilestone>{
                {.userId = "a", .retirementYear = 2040, .retirementMonth = 3},
                {.userId = "b", .retirementYear = 2040, .retirementMonth = 3, .longevityAge = 85}}));
  // The expense has an end anchor on "a" and no end date of its own, so this date can only come
  // from the moved milestone.
  EXPECT_EQ(mutation.plan->expenses[0]->endDate, DateTime::utc(2040, 3, 1));
  EXPECT_FALSE(mutation.assumptionOverrides.has_value());
  // apply works on a copy; the plan passed in still holds the old months.
  EXPECT_EQ(plan->milestones.users, bothRetiring);

  // A member without a milestone gets one of their own, appended.
  const auto onlyA = anchoredPlan({bothRetiring[0]});
  EXPECT_EQ(retirementOf("a").apply(householdContext(onlyA), march2040).plan->milestones.users[1],
            (PlanUserMilestone{.userId = "b", .retirementYear = 2040, .retirementMonth = 3}));
}

TEST(RetirementDateVariableTest, NoMemberRetiresAfterTheirFinalLivingYear) {
  const auto context = householdContext(anchoredPlan(bothRetiring));
  // The pair of calls sits on either side of a year change: 24695 is December 2057 and 24696 is
  // January 2058. "a" could still retire then, so the limit comes from the other member.
  EXPECT_NO_THROW(retirementOf("a").apply(context, december2057));
  EXPECT_THAT([&] { retirementOf("a").apply(context, december2057 + 1); },
              ThrowsMessage<ArgumentError>(
                  StrEq("Retirement date 2058-01 is after the final living year 2057 for user \"b\".")));
}

TEST(RetirementDateVariableTest, ApplyFailures) {
  const auto context = householdContext(anchoredPlan(bothRetiring));
  EXPECT_THAT([&] { retirementOf("a").apply(context, january2030 + 0.5); },
              ThrowsMessage<ArgumentError>(StrEq("Invalid argument (index): must be an integer month index: 24360.5")));
  // The user's own milestone is looked up before the household is walked, so "c" fails even though
  // both members have one.
  EXPECT_THAT([&] { retirementOf("c").apply(context, january2030); },
              ThrowsMessage<ArgumentError>(StrEq("solver.variable.userId \"c\" has no plan milestone.")));
  // The living costs would end as they start.
  EXPECT_THAT([&] { retirementOf("a").apply(context, 24'312); },
              ThrowsMessage<ArgumentError>(StrEq("expense \"living\" (living) resolves to start 2026-01-01 at or after "
                                                 "end 2026-01-01.")));
}

TEST(RetirementDateVariableTest, WithoutAHouseholdOnlyTheUsersMilestoneMoves) {
  // The plan has no anchored row. apply does not ask for one; that check belongs to
  // validateAgainstPlan.
  const auto plan = planOf({.milestones = bothRetiring});
  // Past "a"'s 95th year: with nobody's birth year known, no living year is checked.
  const auto mutation = retirementOf("a").apply({.plan = plan}, 2070 * 12);
  EXPECT_EQ(
      mutation.plan->milestones.users,
      (std::vector<PlanUserMilestone>{{.userId = "a", .retirementYear = 2070, .retirementMonth = 1}, bothRetiring[1]}));
}

TEST(RetirementDateVariableTest, AutomaticRangeRunsAsFarAsThePlanStillResolves) {
  const auto context = householdContext(anchoredPlan(bothRetiring));
  const auto range = [&](SolverDomain own) { return retirementOf("a", own).automaticInitialDomain(context); };
  // Down to the month after the living costs start, up to the last month "b" is alive.
  EXPECT_EQ(range({.min = 24'000, .max = 24'001, .step = 1, .unitLabel = "calendarMonth"}),
            (SolverDomain{.min = february2026, .max = december2057, .step = 1, .unitLabel = "calendarMonth"}));
  // Here the configured min, 24360, lies above the walk's lowest month, 24313, and wins. The max
  // of 24400 is passed over in favour of 24695.
  EXPECT_EQ(range(calendarMonths),
            (SolverDomain{.min = january2030, .max = december2057, .step = 1, .unitLabel = "calendarMonth"}));
  const SolverDomain tooLate{.min = december2057, .max = december2057 + 12, .step = 1};
  // The configured min equals the highest workable month, 24695, which leaves one month and so no
  // range.
  EXPECT_THAT([&] { range(tooLate); },
              ThrowsMessage<ArgumentError>(StrEq("solver.variable has no retirement-date range at or after "
                                                 "2057-12-01T00:00:00.000Z within the plan window.")));
}

TEST(RetirementDateVariableTest, AutomaticRangeKeepsTheOwnRangeWhenTodaysMonthIsNoStart) {
  const auto keeps = [](std::vector<PlanUserMilestone> milestones) {
    return retirementOf("a").automaticInitialDomain(householdContext(anchoredPlan(std::move(milestones))));
  };
  // Without a retirement year there is no month to start the walk from.
  EXPECT_EQ(keeps({{.userId = "a"}, bothRetiring[1]}), calendarMonths);
  // The missing month counts as January 2060, which is past 2057, so the very first probe fails.
  EXPECT_EQ(keeps({{.userId = "a", .retirementYear = 2060}, bothRetiring[1]}), calendarMonths);  // "b" is gone by then
}

TEST(RetirementDateVariableTest, ValidationMessages) {
  // Each case fails one check, listed in the order validate makes them. Where both ends are
  // fractional the message names min, because min is tested before max. The id of a space and a
  // tab counts as empty after trimming.
  const struct {
    RetirementDateVariable variable;
    const char* message;
  } cases[] = {
      {retirementOf("a", {.min = 1, .max = 1, .step = 1}),
       "solver.variable.domain.min (1.0) must be less than solver.variable.domain.max (1.0)"},
      {retirementOf(" \t"), "solver.variable.userId must be non-empty"},
      {retirementOf("a", {.min = january2030, .max = 24'400, .step = 0.5}),
       "solver.variable.domain.step must be 1 for a retirement-date solve, got 0.5"},
      {retirementOf("a", {.min = 24'360.5, .max = 24'400.5, .step = 1}),
       "solver.variable.domain.min must be an integer calendar-month index, got 24360.5"},
      {retirementOf("a", {.min = january2030, .max = 24'400.5, .step = 1}),
       "solver.variable.domain.max must be an integer calendar-month index, got 24400.5"},
  };
  for (const auto& [variable, message] : cases) {
    EXPECT_THAT([&] { variable.validate("solver.variable"); }, ThrowsMessage<ArgumentError>(StrEq(message)));
  }
  EXPECT_NO_THROW(retirementOf("a").validate("solver.variable"));
}

TEST(RetirementDateVariableTest, PlanCheckMessagesInOrder) {
  const std::string label = "solver.variable";
  const auto check = [&](const FinancialPlanPtr& plan, const std::optional<UserAccountContext>& household,
                         SolverDomain domain = calendarMonths) {
    retirementOf("a", domain).validateAgainstPlan(plan, label, household);
  };
  const std::string unanchored =
      "solver.variable targets household retirement, but no plan row is anchored to a household user. Use "
      "\u201cLink rows to retirement\u201d or edit a row date before solving.";
  // Checked before the missing milestone.
  EXPECT_THAT([&] { check(planOf({}), couple); }, ThrowsMessage<ArgumentError>(StrEq(unanchored)));
  // The plan does have an anchored row and both milestones, but "c" is not in the household, so
  // the row does not count.
  const auto anchoredToStranger = planOf(
      {.expenses = {expenseRow("x", 1, {.startAnchor = DateAnchor{.userId = "c"}})}, .milestones = bothRetiring});
  EXPECT_THAT([&] { check(anchoredToStranger, couple); }, ThrowsMessage<ArgumentError>(StrEq(unanchored)));

  // The expense is anchored to "a", so the anchor check passes and the missing milestone is the
  // first thing to fail.
  EXPECT_THAT([&] { check(anchoredPlan({bothRetiring[1]}), couple); },
              ThrowsMessage<ArgumentError>(StrEq("solver.variable.userId \"a\" has no plan milestone.")));
  // Without a household the user's own anchor counts, but the user must be in one.
  EXPECT_THAT(
      [&] { check(anchoredPlan(bothRetiring), std::nullopt); },
      ThrowsMessage<ArgumentError>(StrEq("solver.variable.userId \"a\" is absent from the active user context.")));
  // The trial applications at both ends report their own failures.
  const SolverDomain beyondB{.min = january2030, .max = december2057 + 1, .step = 1};
  // January 2030 at the lower end can be applied; the failure comes from the upper end, one month
  // past the final living year of "b".
  EXPECT_THAT([&] { check(anchoredPlan(bothRetiring), couple, beyondB); },
              ThrowsMessage<ArgumentError>(
                  StrEq("Retirement date 2058-01 is after the final living year 2057 for user \"b\".")));
  EXPECT_NO_THROW(check(anchoredPlan(bothRetiring), couple));
}

TEST(RetirementDateVariableTest, DocumentObjectiveAndWidening) {
  const auto variable = retirementOf("a");
  // The whole text is compared, which fixes the order of the keys and the decimal form of the
  // numbers, 24360.0 and not 24360.
  EXPECT_EQ(variable.toJson().dump(),
            R"({"type":"retirementDate","userId":"a",)"
            R"("domain":{"min":24360.0,"max":24400.0,"step":1.0,"unitLabel":"calendarMonth"}})");
  EXPECT_TRUE(variable.supportsObjective(SolverObjective::minFeasible));
  EXPECT_FALSE(variable.supportsObjective(SolverObjective::maxFeasible));
  const auto context = householdContext(anchoredPlan(bothRetiring));
  // Neither edge may widen, since the automatic range has already walked as far as months can be
  // applied.
  EXPECT_EQ(variable.expandedAutomaticDomain(context, SolverDomainEdge::upper), std::nullopt);
  EXPECT_EQ(variable.expandedAutomaticDomain(context, SolverDomainEdge::lower), std::nullopt);
  const SolverDomain other{.min = 24'000, .max = 24'100, .step = 1};
  // withDomain builds a new variable: the domain is replaced as a whole and the user id carries
  // over.
  EXPECT_EQ(variable.withDomain(other)->toJson()["domain"], other.toJson());
  EXPECT_EQ(variable.withDomain(other)->toJson()["userId"], "a");
}

}  // namespace
}  // namespace kestrova::engine
