/*
 * Checks the owner rules of PlanOwnerOptions against a handful of fixed households. The tests
 * build their options with fromUserContext, so its choice of members and default owner underlies
 * the results that follow. Three tests walk tables of cases under SCOPED_TRACE, which names the
 * failing case; the last checks label texts directly. The households are shared constants that the
 * cases point to, with a null pointer standing for no household.
 */
#include "ui/controls/owner_selector.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrova::ui {
namespace {

using engine::UserAccountContext;
using engine::UserProfile;
using Ids = std::vector<std::string>;

// The padding here and the blank name of unnamed serve the label test: the first must read as
// "Ana", the second as its id, "u-3".
const UserProfile ana{.id = "ana", .name = "  Ana  ", .birthYear = 1970};
const UserProfile ben{.id = "ben", .name = "Ben", .birthYear = 1972};
const UserProfile unnamed{.id = "u-3", .name = "   ", .birthYear = 1980};

// Built from the members above, which must therefore be initialized first; within one file that
// happens from top to bottom.
const UserAccountContext single{.users = {ana}};
const UserAccountContext couple{.users = {ana, ben}};
// Led by the second member, so a default of "ben" cannot come from the first-member fallback.
const UserAccountContext coupleLedByBen{.users = {ana, ben}, .primaryUserId = "ben"};
const UserAccountContext coupleWithForeignPrimary{.users = {ana, ben}, .primaryUserId = "zoe"};
const UserAccountContext empty{};

const OwnerSelection joint = OwnerSelection::joint();
OwnerSelection of(const std::string& id) {
  return OwnerSelection::of(id);
}

TEST(PlanOwnerOptionsTest, TheDefaultOwnerIsThePrimaryMemberWhenThereIsOne) {
  struct Case {
    std::string name;
    const UserAccountContext* household;
    std::optional<std::string> defaultOwner;
    bool hasJoint;
  };
  const std::vector<Case> cases{
      {"no household", nullptr, std::nullopt, false},
      {"a household without members", &empty, std::nullopt, false},
      {"one member", &single, "ana", false},
      {"two members, no primary", &couple, "ana", true},
      {"two members led by the second", &coupleLedByBen, "ben", true},
      {"a primary id that is no member's", &coupleWithForeignPrimary, "ana", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto options = PlanOwnerOptions::fromUserContext(c.household);
    EXPECT_EQ(options.defaultOwnerId, c.defaultOwner);
    EXPECT_EQ(options.hasJoint(), c.hasJoint);
    // Without members the new-item selection is Joint although hasJoint() is false: there Joint
    // means that nobody can be chosen.
    EXPECT_EQ(options.newItemSelection(), c.defaultOwner ? of(*c.defaultOwner) : joint);
  }
}

TEST(PlanOwnerOptionsTest, SelectionsAreNormalizedToWhatTheHouseholdOffers) {
  struct Case {
    std::string name;
    const UserAccountContext* household;
    OwnerSelection selection;
    OwnerSelection normalized;
    std::optional<std::string> ownerId;
    // An empty list stands for Joint, as std::nullopt does for ownerId.
    Ids accountOwnerIds;
  };
  const std::vector<Case> cases{
      {"a member stays", &coupleLedByBen, of("ana"), of("ana"), "ana", {"ana"}},
      {"Joint stays with two members", &coupleLedByBen, joint, joint, std::nullopt, {}},
      {"Joint with one member becomes that member", &single, joint, of("ana"), "ana", {"ana"}},
      {"a member who left becomes the default owner", &coupleLedByBen, of("zoe"), of("ben"), "ben", {"ben"}},
      {"anyone in an empty household is Joint", nullptr, of("ana"), joint, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto options = PlanOwnerOptions::fromUserContext(c.household);
    EXPECT_EQ(options.normalizeSelection(c.selection), c.normalized);
    // The selection goes in as given, not normalized first, so both id methods must normalize it
    // themselves: "zoe" in the household led by Ben has to come out as "ben", not as the stale id.
    EXPECT_EQ(options.ownerIdForSelection(c.selection), c.ownerId);
    EXPECT_EQ(options.accountOwnerIdsForSelection(c.selection), c.accountOwnerIds);
  }
}

TEST(PlanOwnerOptionsTest, StoredOwnersAreShownAsSelections) {
  struct Case {
    std::string name;
    const UserAccountContext* household;
    std::optional<std::string> ownerId;
    OwnerSelection forOwnerId;
  };
  const std::vector<Case> cases{
      {"no owner in a couple is Joint", &couple, std::nullopt, joint},
      {"no owner in a household of one is that member", &single, std::nullopt, of("ana")},
      {"a member's id", &coupleLedByBen, "ana", of("ana")},
      {"a stranger's id in a couple is the default owner", &coupleLedByBen, "zoe", of("ben")},
      {"anything in an empty household is Joint", nullptr, "ana", joint},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PlanOwnerOptions::fromUserContext(c.household).selectionForOwnerId(c.ownerId), c.forOwnerId);
  }

  struct AccountCase {
    std::string name;
    const UserAccountContext* household;
    Ids ownerIds;
    OwnerSelection selection;
  };
  // A stranger's id is treated differently here: as the owner id of a couple led by Ben, "zoe"
  // shows Ben, but alone on a couple's account it shows Joint, because an account shows one member
  // only when its single id is a member's.
  const std::vector<AccountCase> accountCases{
      {"both members' ids are Joint", &couple, {"ana", "ben"}, joint},
      {"one stranger's id in a couple is Joint", &couple, {"zoe"}, joint},
      {"no ids in a couple are Joint", &couple, {}, joint},
      {"one member's id", &couple, {"ben"}, of("ben")},
      {"a stranger's id in a household of one is that member", &single, {"zoe"}, of("ana")},
      {"no ids in a household of one are that member", &single, {}, of("ana")},
      {"anything in an empty household is Joint", &empty, {"ana"}, joint},
  };
  for (const AccountCase& c : accountCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PlanOwnerOptions::fromUserContext(c.household).selectionForAccountOwnerIds(c.ownerIds), c.selection);
  }
}

TEST(PlanOwnerOptionsTest, AccountOwnersReadAsDisplayNames) {
  const UserAccountContext household{.users = {ana, ben, unnamed}};
  const auto options = PlanOwnerOptions::fromUserContext(&household);
  EXPECT_EQ(options.accountOwnerLabel({}), "Joint");
  EXPECT_EQ(options.accountOwnerLabel({"ana", "ben"}), "Ana, Ben");
  EXPECT_EQ(options.accountOwnerLabel({"u-3"}), "u-3");
  // The ids keep their stored order, and one that matches no member stands for itself.
  EXPECT_EQ(options.accountOwnerLabel({"zoe", "ana"}), "zoe, Ana");
}

}  // namespace
}  // namespace kestrova::ui
