/*
 * Covers single anchors, their failure messages, whole rows and the run's end date, using one
 * couple and a plan that runs from 2026-01-01 through 2065-12-31. Plans are compared through their
 * shared pointers, so an equality check proves that the very same object came back, not merely one
 * with equal contents.
 */
#include "engine/plan/anchor_resolution.h"

#include <gtest/gtest.h>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

UserAccountContext household(std::vector<UserProfile> users) {
  return UserAccountContext{.users = std::move(users)};
}

// The first member turns 95 in 2065, the year planWith ends on, and the second in 2069. The four
// years between them show which date was used.
const UserAccountContext couple = household({{.id = "a", .birthYear = 1970}, {.id = "b", .birthYear = 1974}});

FinancialPlan planWith(std::vector<PlanUserMilestone> milestones) {
  auto plan = FinancialPlan::empty("p", "Plan", DateTime::utc(2026, 1, 1), DateTime::utc(2065, 12, 31));
  plan.milestones = PlanMilestones{std::move(milestones)};
  return plan;
}

std::string errorOf(const DateAnchor& anchor, const FinancialPlan& plan, const UserAccountContext* people) {
  try {
    resolveDateAnchor(anchor, "income \"Job\" (i).endAnchor", plan, people);
  } catch (const ArgumentError& error) {
    return error.what();
  }
  // An empty result means nothing was thrown, which then fails against the expected message.
  return "";
}

TEST(AnchorResolutionTest, ResolvesToTheFirstOfTheShiftedRetirementMonth) {
  // No retirementMonth is given, so the offsets count from January 2040.
  const auto plan = planWith({{.userId = "a", .retirementYear = 2040}});
  const std::pair<int64_t, DateTime> cases[] = {
      {0, DateTime::utc(2040, 1, 1)}, {-1, DateTime::utc(2039, 12, 1)}, {14, DateTime::utc(2041, 3, 1)}};
  for (const auto& [offset, expected] : cases) {
    EXPECT_EQ(resolveDateAnchor({.userId = "a", .monthsOffset = offset}, "x", plan, &couple), expected) << offset;
  }
}

TEST(AnchorResolutionTest, FailuresNameTheAnchor) {
  const std::string label = "income \"Job\" (i).endAnchor";
  // The null household is refused before the missing milestone is noticed. Each later case passes
  // the checks of the ones above it and stops at the next.
  EXPECT_EQ(errorOf({.userId = "a"}, planWith({}), nullptr),
            label + " references unknown userId \"a\". Add that user to the active user context or change the anchor.");
  EXPECT_EQ(errorOf({.userId = "b"}, planWith({{.userId = "a"}}), &couple),
            label + " references userId \"b\", but the plan has no milestone for that user.");
  EXPECT_EQ(errorOf({.userId = "a"}, planWith({{.userId = "a"}}), &couple),
            label + " cannot resolve because user \"a\" has no retirementYear.");
  EXPECT_EQ(errorOf({.userId = "a"}, planWith({{.userId = "a", .retirementYear = 999}}), &couple),
            label + " cannot resolve because user \"a\" has invalid retirementYear 999; expected a four-digit year.");
  EXPECT_EQ(
      errorOf({.userId = "a"}, planWith({{.userId = "a", .retirementYear = 2040, .retirementMonth = 13}}), &couple),
      label + " cannot resolve because user \"a\" has invalid retirementMonth 13; expected 1 through 12.");
}

FinancialPlanPtr withIncome(FinancialPlan plan, IncomeParams income) {
  plan.incomes = {std::make_shared<const Income>(std::move(income))};
  return std::make_shared<const FinancialPlan>(std::move(plan));
}

TEST(AnchorResolutionTest, ResolvesRowsAndChecksThePlanWindow) {
  auto base = planWith({{.userId = "a", .retirementYear = 2040, .retirementMonth = 3}});
  // The plan now ends on the retirement month itself, so an end anchor without an offset lands
  // exactly on the last allowed day.
  base.endDate = DateTime::utc(2040, 3, 1);
  // 170 months are 14 years and 2 months, which takes March 2040 back to January 2026, the plan's
  // first day.
  const auto anchored = withIncome(base, {.flow = {.id = "i",
                                                   .name = "Job",
                                                   .startAnchor = DateAnchor{.userId = "a", .monthsOffset = -170},
                                                   .endAnchor = DateAnchor{.userId = "a"}}});
  const auto resolved = resolveDateAnchors(anchored, &couple);
  ASSERT_NE(resolved, anchored);
  EXPECT_EQ(resolved->incomes[0]->startDate, DateTime::utc(2026, 1, 1));  // the window's bounds are inclusive
  EXPECT_EQ(resolved->incomes[0]->endDate, DateTime::utc(2040, 3, 1));
  // The anchor outlives its resolution, so the second pass really resolves it again and finds no
  // change.
  EXPECT_TRUE(resolved->incomes[0]->endAnchor.has_value());
  EXPECT_EQ(resolveDateAnchors(resolved, &couple), resolved);  // already resolved: the same plan

  // There is no start, so the window check alone can refuse this row.
  const auto late =
      withIncome(base, {.flow = {.id = "i", .name = "Job", .endAnchor = DateAnchor{.userId = "a", .monthsOffset = 1}}});
  try {
    resolveDateAnchors(late, &couple);
    ADD_FAILURE();
  } catch (const ArgumentError& error) {
    EXPECT_STREQ(
        error.what(),
        "income \"Job\" (i).endDate resolves to 2040-04-01, outside the plan window 2026-01-01 through 2040-03-01.");
  }
  // Both dates lie inside the window, so it is the order check that fails, on equality.
  const auto inverted = withIncome(
      base,
      {.flow = {
           .id = "i", .name = "Job", .endDate = DateTime::utc(2040, 3, 1), .startAnchor = DateAnchor{.userId = "a"}}});
  try {
    resolveDateAnchors(inverted, &couple);
    ADD_FAILURE();
  } catch (const ArgumentError& error) {
    EXPECT_STREQ(error.what(), "income \"Job\" (i) resolves to start 2040-03-01 at or after end 2040-03-01.");
  }
  // The same equal dates pass when no anchor is present, because the plan returns before any row
  // is looked at.
  const auto unanchored = withIncome(
      base,
      {.flow = {
           .id = "i", .name = "Job", .startDate = DateTime::utc(2040, 3, 1), .endDate = DateTime::utc(2040, 3, 1)}});
  EXPECT_EQ(resolveDateAnchors(unanchored, &couple), unanchored);
}

TEST(AnchorResolutionTest, RuntimeEndFollowsTheHouseholdsLongevity) {
  const auto noMilestones = planWith({});
  // The stored end matches the first member's 95th year, so it is taken for the default and gives
  // way to the later 2069.
  EXPECT_EQ(resolvePlanRuntimeEndDate(noMilestones, &couple), DateTime::utc(2069, 12, 31));
  auto elsewhere = noMilestones;
  elsewhere.endDate = DateTime::utc(2064, 12, 31);
  EXPECT_EQ(resolvePlanRuntimeEndDate(elsewhere, &couple), DateTime::utc(2064, 12, 31));
  // An age of 90 would end the first member's span in 2060, but the second still reaches 2069.
  const auto shorter = planWith({{.userId = "a", .longevityAge = 90}});
  EXPECT_EQ(resolvePlanRuntimeEndDate(shorter, &couple), DateTime::utc(2069, 12, 31));
  EXPECT_EQ(resolvePlanRuntimeEndDate(shorter, nullptr), shorter.endDate);

  const auto plan = std::make_shared<const FinancialPlan>(elsewhere);
  EXPECT_EQ(resolvePlanRuntimeHorizon(plan, &couple), plan);
  EXPECT_EQ(resolvePlanRuntimeHorizon(std::make_shared<const FinancialPlan>(shorter), &couple)->endDate,
            DateTime::utc(2069, 12, 31));
}

}  // namespace
}  // namespace kestrova::engine
