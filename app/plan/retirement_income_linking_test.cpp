/*
 * Checks which of a member's incomes are offered for ending at retirement, what linking them
 * changes, and when a plan counts as tied to a household retirement. The first two groups of tests
 * start from one sample plan and reach its incomes and users by position, so their order is part
 * of the fixture. Linking is checked on the returned plan and on the input, which has to stay as
 * it was.
 */
#include "app/plan/retirement_income_linking.h"

#include <gtest/gtest.h>

#include "app/plan/plan_test_support.h"
#include "engine/base/errors.h"

namespace kestrova::app {
namespace {

using namespace testing;
using engine::IncomeType;
using Ids = std::vector<std::string>;

const engine::UserAccountContext householdOfU = household({member("U", 1975, 6), member("V", 1977, 2)});

// U retires in 2040 (no month: January); the plan runs 2025 to 2065.
engine::FinancialPlan planRetiringUIn2040() {
  auto plan = emptyPlan();
  // Each row that is not suggested breaks one rule for U at the January 2040 cut-off: an end one
  // day too early, a type that is no work income, an end anchor already set, or another owner.
  // Tests reach rows 0, 2 and 3 by index, so new rows belong at the end.
  plan.incomes = {
      income("ends-2039-12-31", {.ownerId = "U", .endDate = DateTime::utc(2039, 12, 31)}),
      income("ends-2040-01-01", {.ownerId = "U", .endDate = DateTime::utc(2040, 1, 1)}),
      income("open-ended", {.ownerId = "U", .startAnchor = DateAnchor{"V", 0}}),
      income("pension", {.ownerId = "U", .type = IncomeType::pension}),
      income("already-anchored", {.ownerId = "U", .endAnchor = DateAnchor{"U", 6}}),
      income("v-salary", {.ownerId = "V"}),
      income("side-hustle", {.ownerId = "U", .type = IncomeType::sideHustle}),
  };
  // U has to stay first: the tests change the retirement through users[0].
  plan.milestones.users = {{.userId = "U", .retirementYear = 2040}, {.userId = "V", .retirementYear = 2030}};
  return plan;
}

Ids idsOf(const std::vector<engine::IncomePtr>& incomes) {
  Ids result;
  for (const auto& income : incomes) result.push_back(income->id);
  return result;
}

TEST(SuggestedRetirementIncomeRowsTest, WorkIncomesStillRunningAtRetirement) {
  const auto plan = planRetiringUIn2040();
  // An end on 1 January 2040 equals the cut-off and is not before it, so that row stays; 31
  // December 2039 is a day short.
  EXPECT_EQ(idsOf(suggestedRetirementIncomeRows(plan, "U")), (Ids{"ends-2040-01-01", "open-ended", "side-hustle"}));
  // The retirement month moves the cut-off: in March 2040 a row ending on 1 January is past.
  auto march = plan;
  march.milestones.users[0].retirementMonth = 3;
  EXPECT_EQ(idsOf(suggestedRetirementIncomeRows(march, "U")), (Ids{"open-ended", "side-hustle"}));
  auto noYear = plan;
  noYear.milestones.users[0].retirementYear.reset();
  EXPECT_TRUE(suggestedRetirementIncomeRows(noYear, "U").empty());
  EXPECT_TRUE(suggestedRetirementIncomeRows(plan, "W").empty());
}

TEST(LinkIncomeRowsToRetirementTest, LinkedRowsEndAtTheRetirementMonth) {
  auto plan = planRetiringUIn2040();
  plan.milestones.users[0].retirementMonth = 7;
  const auto input = share(plan);
  const auto linked = linkIncomeRowsToRetirement({"open-ended"}, input, &householdOfU, "U");

  const auto& row = *linked->incomes[2];
  // Offset 0 means the retirement month itself: year 2040 and month 7 give an end on 2040-07-01.
  EXPECT_EQ(row.endAnchor, (DateAnchor{"U", 0}));
  EXPECT_EQ(row.endDate, DateTime::utc(2040, 7, 1));
  // Its start anchor on V stays and resolves to V's retirement month (January 2030).
  EXPECT_EQ(row.startAnchor, (DateAnchor{"V", 0}));
  EXPECT_EQ(row.startDate, DateTime::utc(2030, 1, 1));
  // A row that was not named is the same shared object in both plans, not an equal copy.
  EXPECT_EQ(linked->incomes[0], input->incomes[0]);
  EXPECT_FALSE(input->incomes[2]->endAnchor.has_value());
  EXPECT_EQ(linkIncomeRowsToRetirement({}, input, &householdOfU, "U"), input);
}

TEST(LinkIncomeRowsToRetirementTest, IneligibleRowsAndUnresolvableAnchorsFail) {
  const auto input = share(planRetiringUIn2040());
  try {
    // side-hustle is eligible, so the message names just the other two; one ineligible id fails
    // the whole call.
    linkIncomeRowsToRetirement({"pension", "side-hustle", "v-salary"}, input, &householdOfU, "U");
    FAIL() << "expected an ArgumentError";
  } catch (const engine::ArgumentError& error) {
    EXPECT_STREQ(error.what(), "Income row(s) are not eligible for retirement linking: pension, v-salary");
  }
  EXPECT_FALSE(input->incomes[3]->endAnchor.has_value());

  // Retirement after the plan's end cannot be resolved.
  auto late = planRetiringUIn2040();
  late.milestones.users[0].retirementYear = 2070;
  EXPECT_THROW(linkIncomeRowsToRetirement({"side-hustle"}, share(late), &householdOfU, "U"), engine::ArgumentError);
}

TEST(PlanHasHouseholdRetirementLinkTest, CountsAnchorsOnMembersAfterRecovery) {
  struct Case {
    std::string name;
    std::string anchorUser;
    // Optional, since the last case passes a null household, which is not the same as one without
    // members.
    std::optional<engine::UserAccountContext> household;
    bool linked;
  };
  const std::vector<Case> cases{
      {"a member", "A", household({member("A")}), true},
      {"the questionnaire's primary, paired with the only member", "quick-primary", household({member("A")}), true},
      {"an orphan that cannot be paired", "X", household({member("A"), member("B")}), false},
      {"no members", "A", household({}), false},
      {"no household", "A", std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto plan = emptyPlan();
    plan.expenses = {expense("commute", {.endAnchor = DateAnchor{c.anchorUser, 0}})};
    EXPECT_EQ(planHasHouseholdRetirementLink(share(plan), c.household ? &*c.household : nullptr), c.linked);
  }
}

}  // namespace
}  // namespace kestrova::app
