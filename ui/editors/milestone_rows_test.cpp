/*
 * Checks the milestone rows from reading a plan, through editing, to the plan built from them. The
 * households come from shared test support: Sam, born in March 1970, alone or with Alex, born in
 * August 1972. Tests that edit start from the default rows, change a field or two and pass the
 * rows to withMilestoneRows, so the values they leave alone are the defaults.
 */
#include "ui/editors/milestone_rows.h"

#include <gtest/gtest.h>

#include "engine/base/errors.h"
#include "ui/editors/form_test_support.h"

namespace kestrova::ui {
namespace {

using engine::DateTime;

TEST(MilestoneRowsTest, TheRetirementAgeCountsYearsAndMonthsFromTheBirthMonth) {
  struct Case {
    int64_t year;
    int64_t month;
    const char* age;
  };
  // Born March 1970.
  const Case cases[] = {{2035, 1, "64y 10m"}, {2035, 3, "65y 0m"}, {2035, 12, "65y 9m"}, {1969, 6, ""}};
  for (const Case& c : cases) {
    const MilestoneRow row{.birthYear = 1970, .birthMonth = 3, .retirementYear = c.year, .retirementMonth = c.month};
    EXPECT_EQ(retirementAgeText(row).toStdString(), c.age) << c.year << "-" << c.month;
  }
}

TEST(MilestoneRowsTest, AMemberWithoutMilestonesRetiresAt65InTheBirthMonthAndLivesTo95) {
  const std::vector<MilestoneRow> rows = milestoneRowsOf(*testing::planFrom2025(), testing::householdOf(2).get());
  ASSERT_EQ(rows.size(), 2u);
  // Sam's row comes first, so Alex is at index 1; 1972 + 65 gives the retirement year 2037.
  EXPECT_EQ(rows[1], (MilestoneRow{.userId = "alex",
                                   .displayName = QStringLiteral("Alex"),
                                   .birthYear = 1972,
                                   .birthMonth = 8,
                                   .retirementYear = 2037,
                                   .retirementMonth = 8,
                                   .longevityAge = 95}));
  EXPECT_TRUE(milestoneRowsOf(*testing::planFrom2025(), nullptr).empty());
}

// Sam (1970) to 90 and Alex (1972) to 94: the latest longevity year, 2066, ends the plan.
TEST(MilestoneRowsTest, TheLatestLongevityYearEndsThePlan) {
  const auto household = testing::householdOf(2);
  std::vector<MilestoneRow> rows = milestoneRowsOf(*testing::planFrom2025(), household.get());
  rows[0].longevityAge = 90;
  rows[1].longevityAge = 94;
  const engine::FinancialPlanPtr plan = withMilestoneRows(testing::planFrom2025(), rows, household.get());
  // Sam reaches 90 in 2060 and Alex 94 in 2066, and the plan runs to the last day of the later
  // year.
  EXPECT_EQ(plan->endDate, DateTime::utc(2066, 12, 31));
  EXPECT_EQ(milestonesHorizon(*plan, household.get()), DateTime::utc(2066, 12, 31));
  ASSERT_EQ(plan->milestones.users.size(), 2u);
  EXPECT_EQ(plan->milestones.users[0].longevityAge, std::optional<int64_t>(90));
  // The retirement years were not edited, so they are the defaults 1970 + 65 and 1972 + 65.
  EXPECT_EQ(milestonesSummary(*plan), QStringLiteral("Retires 2035, 2037 · plan ends 2066"));
}

// An expense that lasts to Sam's retirement cannot start after it.
TEST(MilestoneRowsTest, ARetirementThatBreaksALinkedDateIsRefused) {
  const auto household = testing::householdOf(1);
  const auto commute = std::make_shared<const engine::Expense>(
      engine::ExpenseParams{.flow = {.id = "commute",
                                     .name = "Commute",
                                     .annualAmount = 1000,
                                     .startDate = DateTime::utc(2030, 1, 1),
                                     .endAnchor = engine::RetirementAnchor{.userId = "sam"}}});
  const engine::FinancialPlanPtr plan = testing::planFrom2025({}, {commute});
  std::vector<MilestoneRow> rows = milestoneRowsOf(*plan, household.get());
  // Moves the linked end of the expense to 2028, before its fixed start in 2030, so resolving the
  // dates has to fail.
  rows[0].retirementYear = 2028;
  EXPECT_THROW(withMilestoneRows(plan, rows, household.get()), engine::ArgumentError);
}

TEST(MilestoneRowsTest, TheIdentityFollowsMembersAndStoredMilestones) {
  const auto one = testing::householdOf(1);
  const engine::FinancialPlanPtr plan = testing::planFrom2025();
  const std::string key = milestonesIdentityKey(*plan, one.get());
  // The part after the last "|" is empty because this plan stores no milestones yet.
  EXPECT_EQ(key, "plan-1|sam:Sam:1970|");
  EXPECT_EQ(milestonesIdentityKey(*plan, nullptr), "plan-1|null|");
  // Writing the untouched default rows back stores them. The rows would read the same afterwards,
  // yet the key changes, because it follows what is stored and not what is displayed.
  const engine::FinancialPlanPtr stored = withMilestoneRows(plan, milestoneRowsOf(*plan, one.get()), one.get());
  EXPECT_EQ(milestonesIdentityKey(*stored, one.get()), "plan-1|sam:Sam:1970|sam:2035/3/95");
}

}  // namespace
}  // namespace kestrova::ui
