/*
 * Checks the exact wording of planUserRecoveryMessage for a renamed person, one or two cleared
 * people, a plan without any household, and a recovery that changed nothing. The recoveries are
 * filled in by hand, so neither the notice widget nor the code that finds missing people takes
 * part.
 */
#include "ui/results/plan_user_recovery_notice.h"

#include <gtest/gtest.h>

namespace kestrova::ui {
namespace {

const engine::UserAccountContext household{.users = {{.id = "u1", .name = "Sam", .birthYear = 1970}},
                                           .primaryUserId = "u1"};

TEST(PlanUserRecoveryMessage, SaysHowThePlanWasAdjusted) {
  app::PlanUserReferenceRecovery renamed;
  renamed.userIdRenames.insertOrAssign("quick-primary", "u1");
  EXPECT_EQ(planUserRecoveryMessage(renamed, &household),
            "This plan refers to people your household no longer has, so it was adjusted to run: \"quick-primary\" is "
            "treated as Sam. Update the plan or your household to make this permanent.");

  // Inserted as "zoe" then "max" but expected as "max", "zoe", which pins the sorting of the ids.
  app::PlanUserReferenceRecovery clearedTwo;
  clearedTwo.clearedUserIds.insert("zoe");
  clearedTwo.clearedUserIds.insert("max");
  EXPECT_EQ(planUserRecoveryMessage(clearedTwo, &household),
            "This plan refers to people your household no longer has, so it was adjusted to run: \"max\", \"zoe\" are "
            "not in your household, so their milestones, Social Security, and retirement-linked dates are left out. "
            "Update the plan or your household to make this permanent.");

  app::PlanUserReferenceRecovery clearedOne;
  clearedOne.clearedUserIds.insert("max");
  // Only the part that differs for a single id is looked for: the verb "is" in place of "are".
  EXPECT_NE(planUserRecoveryMessage(clearedOne, &household).indexOf("\"max\" is not in your household"), -1);

  app::PlanUserReferenceRecovery noHousehold;
  noHousehold.clearedUserIds.insert("u1");
  noHousehold.anchorsOnly = true;
  // The household is null here, so the call also shows that this path does not need one.
  EXPECT_EQ(planUserRecoveryMessage(noHousehold, nullptr),
            "No household is set up, so dates this plan ties to \"u1\" retiring use their last saved dates. Add your "
            "household to make them follow retirement again.");

  EXPECT_EQ(planUserRecoveryMessage(app::PlanUserReferenceRecovery{}, &household), "");
}

}  // namespace
}  // namespace kestrova::ui
