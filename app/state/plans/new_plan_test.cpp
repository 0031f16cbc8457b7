/*
 * Checks newPlan with a fixed year, so that the results do not depend on the clock: once with a
 * household of two, once on the fallback path for both the name and the end date.
 */
#include "app/state/plans/new_plan.h"

#include <gtest/gtest.h>

namespace kestrova::app {
namespace {

using engine::DateTime;

TEST(NewPlanTest, MilestonesAndEndFollowTheHousehold) {
  engine::UserAccountContext household;
  // The birth years and months differ, so a milestone built from the wrong member would show.
  household.users = {{.id = "u1", .birthYear = 1970, .birthMonth = 6},
                     {.id = "u2", .birthYear = 1975, .birthMonth = 11}};
  const engine::FinancialPlan plan = newPlan("p1", "  Early  ", &household, 2026);
  EXPECT_EQ(plan.name, "Early");
  EXPECT_EQ(plan.startDate, DateTime::utc(2026, 1, 1));
  // 1970 + 65 = 2035 in June; 1975 + 65 = 2040 in November; the youngest lives to 1975 + 95.
  ASSERT_EQ(plan.milestones.users.size(), 2u);
  EXPECT_EQ(
      plan.milestones.users[0],
      (engine::PlanUserMilestone{.userId = "u1", .retirementYear = 2035, .retirementMonth = 6, .longevityAge = 95}));
  EXPECT_EQ(
      plan.milestones.users[1],
      (engine::PlanUserMilestone{.userId = "u2", .retirementYear = 2040, .retirementMonth = 11, .longevityAge = 95}));
  // The younger member sets the end: 1975 + 95 = 2070, where the older would give 1970 + 95 =
  // 2065.
  EXPECT_EQ(plan.endDate, DateTime::utc(2070, 12, 31));
  EXPECT_FALSE(plan.assumptionGenerators.empty());
  EXPECT_TRUE(plan.incomes.empty() && plan.expenses.empty() && plan.socialSecurityBenefits.isEmpty());
}

TEST(NewPlanTest, WithoutHouseholdThirtyYearsAndADefaultName) {
  struct Case {
    const engine::UserAccountContext* household;
    const char* name;
  };
  // A household without members has to give the same plan as no household at all.
  const engine::UserAccountContext noMembers;
  // Blank covers both the empty name and one of whitespace; the end is 2026 + 30 = 2056.
  for (const Case& c : {Case{nullptr, ""}, Case{&noMembers, " \t "}}) {
    const engine::FinancialPlan plan = newPlan("p2", c.name, c.household, 2026);
    EXPECT_EQ(plan.name, "New Plan");
    EXPECT_TRUE(plan.milestones.users.empty());
    EXPECT_EQ(plan.endDate, DateTime::utc(2056, 12, 31));
  }
}

}  // namespace
}  // namespace kestrova::app
