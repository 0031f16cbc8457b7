#include "app/state/solver/solver_answer_household.h"

#include <gtest/gtest.h>

namespace kestrova::app {
namespace {

engine::UserProfile person(const std::string& id, std::optional<std::string> name = std::nullopt) {
  return {.id = id, .name = std::move(name), .birthYear = 1980, .birthMonth = 4};
}

// What a quick-inputs answer resolves: two unnamed members in California.
engine::UserAccountContext answerHousehold() {
  return {.users = {person("quick-primary"), person("quick-spouse")},
          .primaryUserId = "quick-primary",
          .stateCode = "CA",
          .localityCode = "CA-SF"};
}

TEST(SolverAnswerHouseholdTest, FormatBirthMonthYear) {
  struct Case {
    int64_t month;
    const char* text;
  };
  for (const Case& c : {Case{1, "January 1980"}, Case{12, "December 1980"}, Case{0, "1980"}, Case{13, "1980"}}) {
    engine::UserProfile user = person("u");
    user.birthMonth = c.month;
    EXPECT_EQ(formatBirthMonthYear(user), c.text);
  }
}

TEST(SolverAnswerHouseholdTest, UnnamedMembersBecomeYouAndPartner) {
  engine::UserAccountContext household = answerHousehold();
  household.users.push_back(person("friend", "Sam"));
  household.primaryUserId = "quick-spouse";

  const auto named = namedQuickPlanHousehold(household);

  EXPECT_EQ(named.users[0].name, "Partner");
  EXPECT_EQ(named.users[1].name, "You");
  EXPECT_EQ(named.users[2].name, "Sam");
  EXPECT_EQ(named.users[1].birthMonth, 4);
}

TEST(SolverAnswerHouseholdTest, TheAnswersHouseholdIsSavedOnlyWhereNoMembersAreRecorded) {
  const auto none = quickPlanHouseholdToSave(answerHousehold(), nullptr);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->users[0].name, "You");
  EXPECT_EQ(none->users[1].name, "Partner");
  EXPECT_EQ(none->stateCode, "CA");

  const engine::UserAccountContext withMembers{.users = {person("me", "Alex")}};
  EXPECT_FALSE(quickPlanHouseholdToSave(answerHousehold(), &withMembers));
  EXPECT_FALSE(quickPlanHouseholdToSave(engine::UserAccountContext{}, nullptr));
  EXPECT_FALSE(quickPlanHouseholdToSave(std::nullopt, nullptr));

  const engine::UserAccountContext emptyInNewYork{.countryCode = "USA", .stateCode = "NY", .currencyCode = "USD"};
  const auto inNewYork = quickPlanHouseholdToSave(answerHousehold(), &emptyInNewYork);
  ASSERT_TRUE(inNewYork);
  EXPECT_EQ(inNewYork->users.size(), 2u);
  EXPECT_EQ(inNewYork->primaryUserId, "quick-primary");
  EXPECT_EQ(inNewYork->stateCode, "NY");
  EXPECT_FALSE(inNewYork->localityCode);

  const engine::UserAccountContext emptyWithoutState{.countryCode = "CAN", .currencyCode = "CAD"};
  const auto keepsAnswersState = quickPlanHouseholdToSave(answerHousehold(), &emptyWithoutState);
  ASSERT_TRUE(keepsAnswersState);
  EXPECT_EQ(keepsAnswersState->stateCode, "CA");
  EXPECT_EQ(keepsAnswersState->localityCode, "CA-SF");
  EXPECT_EQ(keepsAnswersState->countryCode, "CAN");
  EXPECT_EQ(keepsAnswersState->currencyCode, "CAD");
}

TEST(SolverAnswerHouseholdTest, TheNoteNamesBothPrimaryMembers) {
  const engine::UserAccountContext recorded{.users = {person("me", "Alex")}};
  const auto note = buildSolverUserProfileNote(answerHousehold(), &recorded);
  EXPECT_EQ(note.existingPrimaryUser->id, "me");
  EXPECT_EQ(note.answerPrimaryUser->id, "quick-primary");

  const auto withoutHouseholds = buildSolverUserProfileNote(std::nullopt, nullptr);
  EXPECT_FALSE(withoutHouseholds.existingPrimaryUser);
  EXPECT_FALSE(withoutHouseholds.answerPrimaryUser);
}

}  // namespace
}  // namespace kestrova::app
