/*
 * Tests that filling in milestone defaults touches only members an anchor names, and that
 * stripping them for comparison leaves just the values that differ. The cases share one household
 * of U and V, while W stands for a user it does not know. Tables compare whole entries, so a value
 * changed by accident fails too.
 */
#include "app/plan/milestone_defaults.h"

#include <gtest/gtest.h>

#include "app/plan/plan_test_support.h"

namespace kestrova::app {
namespace {

using namespace testing;
using engine::PlanUserMilestone;
using Entries = std::vector<PlanUserMilestone>;

// U was born in March 1970: by default U retires in March 2035 and plans to 95.
const engine::UserAccountContext householdOfU = household({member("U", 1970, 3), member("V", 1975, 11)});

// The single expense's end anchor is what names the user; the milestones are set as given,
// including entries for members without an anchor.
engine::FinancialPlanPtr planEndingAtRetirementOf(const std::string& userId, Entries milestones) {
  auto plan = emptyPlan();
  plan.expenses = {expense("commute", {.endAnchor = DateAnchor{userId, 0}})};
  plan.milestones.users = std::move(milestones);
  return share(std::move(plan));
}

TEST(MaterializeDefaultMilestonesTest, AnchoredMembersGetExplicitEntries) {
  struct Case {
    std::string name;
    std::string anchorUser;
    Entries milestones;
    Entries expected;
  };
  // V has an entry but no anchor, so it must come back untouched: 2041 with month and age still
  // unset. U's gaps take 1970 + 65 = 2035, March and 95, while a stored 2032 or 88 survives.
  const std::vector<Case> cases{
      {"no entry: appended with every default",
       "U",
       {{.userId = "V", .retirementYear = 2041}},
       {{.userId = "V", .retirementYear = 2041},
        {.userId = "U", .retirementYear = 2035, .retirementMonth = 3, .longevityAge = 95}}},
      {"a year only: filled in place",
       "U",
       {{.userId = "U", .retirementYear = 2032}, {.userId = "V", .retirementYear = 2041}},
       {{.userId = "U", .retirementYear = 2032, .retirementMonth = 3, .longevityAge = 95},
        {.userId = "V", .retirementYear = 2041}}},
      {"an age only",
       "U",
       {{.userId = "U", .longevityAge = 88}},
       {{.userId = "U", .retirementYear = 2035, .retirementMonth = 3, .longevityAge = 88}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result =
        materializeDefaultMilestonesForAnchors(planEndingAtRetirementOf(c.anchorUser, c.milestones), &householdOfU);
    EXPECT_EQ(result->milestones.users, c.expected);
    // Once written, a second call has nothing to do.
    EXPECT_EQ(materializeDefaultMilestonesForAnchors(result, &householdOfU), result);
  }
}

// Three ways to have nothing to write: an anchor to W, whom the household lacks, no household at
// all, and a plan with no anchor.
TEST(MaterializeDefaultMilestonesTest, NothingIsWrittenForUnknownMembersOrWithoutAHousehold) {
  const auto stranger = planEndingAtRetirementOf("W", {});
  // These are shared pointers, so equality means the very same plan object, not just equal
  // contents.
  EXPECT_EQ(materializeDefaultMilestonesForAnchors(stranger, &householdOfU), stranger);
  const auto member = planEndingAtRetirementOf("U", {});
  EXPECT_EQ(materializeDefaultMilestonesForAnchors(member, nullptr), member);
  const auto unanchored = share(emptyPlan());
  EXPECT_EQ(materializeDefaultMilestonesForAnchors(unanchored, &householdOfU), unanchored);
}

TEST(MaterializeDefaultMilestonesTest, TheAnchorAnEditorIsSettingCountsToo) {
  const auto plan = share(emptyPlan());
  // The empty anchor is passed over and W is unknown, so only V is written: 1975 + 65 = 2040,
  // November. The -12 in V's anchor leaves the stored date alone.
  const auto result = materializeDefaultMilestonesForAnchors(plan, &householdOfU,
                                                             {std::nullopt, DateAnchor{"V", -12}, DateAnchor{"W", 0}});
  EXPECT_EQ(result->milestones.users,
            (Entries{{.userId = "V", .retirementYear = 2040, .retirementMonth = 11, .longevityAge = 95}}));
}

TEST(CanonicalizeMilestonesTest, DefaultValuesAreBlankedAndEmptyEntriesLeave) {
  struct Case {
    std::string name;
    PlanUserMilestone entry;
    std::optional<PlanUserMilestone> expected;
  };
  // U's defaults are 2035, month 3 and 95, so just what differs from them remains. For W no birth
  // year is known, and 2035 stays even though it equals U's default.
  const std::vector<Case> cases{
      {"all defaults", {.userId = "U", .retirementYear = 2035, .retirementMonth = 3, .longevityAge = 95}, std::nullopt},
      {"a later year",
       {.userId = "U", .retirementYear = 2036, .retirementMonth = 3, .longevityAge = 95},
       PlanUserMilestone{.userId = "U", .retirementYear = 2036}},
      {"another month and age",
       {.userId = "U", .retirementYear = 2035, .retirementMonth = 4, .longevityAge = 90},
       PlanUserMilestone{.userId = "U", .retirementMonth = 4, .longevityAge = 90}},
      {"unknown member, age 95 only", {.userId = "W", .longevityAge = 95}, std::nullopt},
      {"unknown member keeps its year",
       {.userId = "W", .retirementYear = 2035, .longevityAge = 95},
       PlanUserMilestone{.userId = "W", .retirementYear = 2035}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto canonical = canonicalizeMilestonesForComparison({{c.entry}}, &householdOfU);
    EXPECT_EQ(canonical.users, c.expected ? Entries{*c.expected} : Entries{});
  }
}

TEST(CanonicalizeMilestonesTest, WithoutAHouseholdOnlyTheLongevityDefaultIsKnown) {
  // U's year and month stay, since nothing is known here to compare them with; V's entry holds no
  // value and is dropped.
  const engine::PlanMilestones milestones{
      {{.userId = "U", .retirementYear = 2035, .retirementMonth = 3, .longevityAge = 95}, {.userId = "V"}}};
  EXPECT_EQ(canonicalizeMilestonesForComparison(milestones, nullptr).users,
            (Entries{{.userId = "U", .retirementYear = 2035, .retirementMonth = 3}}));
}

}  // namespace
}  // namespace kestrova::app
