/*
 * Checks how a household draft is loaded from a stored context, validated, compared with that
 * context and turned back into one to store. Small builders supply profiles, contexts, members and
 * jurisdictions with defaults, so a case spells out little beyond the value it is about. Where a
 * test runs a table of cases through one call, the case's description goes into the assertion, so
 * a failure tells which row broke.
 */
#include "ui/pages/settings/household_draft.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/shaping/user_input_validation_error.h"

namespace kestrova::ui {
namespace {

// Fixed so that the birth-year limit does not move with the clock: a member born in 2026 passes,
// one born in thisYear + 1, 2027, is refused.
constexpr int64_t thisYear = 2026;

engine::UserProfile user(std::string id, std::optional<std::string> name, int64_t year = 1970, int64_t month = 1) {
  return {std::move(id), std::move(name), year, month};
}

engine::UserAccountContext household(std::vector<engine::UserProfile> users, std::optional<std::string> state = "NY",
                                     std::optional<std::string> locality = std::nullopt,
                                     std::optional<std::string> primary = std::nullopt) {
  engine::UserAccountContext context;
  context.users = std::move(users);
  context.stateCode = std::move(state);
  context.localityCode = std::move(locality);
  context.primaryUserId = std::move(primary);
  return context;
}

// Unlike user(), this accepts std::nullopt for the year, because a draft can hold a member whose
// birth year has not been chosen yet.
MemberDraft member(std::string id, std::string name, std::optional<int64_t> year = 1970, int64_t month = 1) {
  return {std::move(id), false, std::move(name), year, month};
}

// Takes the state and the locality apart, "NY" and "NYC"; the choices built from the entry carry
// the joined code "NY-NYC".
engine::LocalTaxJurisdictionEntry jurisdiction(const std::string& state, const std::string& locality,
                                               const std::string& name) {
  return {engine::TaxJurisdictionKey::normalized("US", state, locality), name, "city"};
}

// The message of the failure, or empty when the household builds.
std::string failureOf(const HouseholdDraft& draft) {
  try {
    // The built household is dropped, since only the throw matters here. An exception of another
    // type is not caught, so it fails the test instead of passing for a message.
    candidateHousehold(draft, thisYear);
    return "";
  } catch (const app::UserInputValidationError& error) {
    return error.what();
  }
}

TEST(HouseholdDraftTest, TheFirstFailingMemberTestNamesTheMessage) {
  struct Case {
    const char* what;
    std::vector<MemberDraft> members;
    std::string message;
  };
  // The message quotes the later of two equal names in its trimmed form, so " ANN " after "Ann" is
  // reported as "ANN". The accented pair needs a comparison that folds case beyond ASCII. An empty
  // expected message stands for a household that builds.
  const std::vector<Case> cases{
      {"a blank name", {member("a", "Ann"), member("b", "   ")}, "Each user needs a name."},
      {"names that differ only in case", {member("a", "Ann"), member("b", " ANN ")}, "The name \"ANN\" is used twice."},
      {"an accented name in another case",
       {member("a", "Élodie"), member("b", "élodie")},
       "The name \"élodie\" is used twice."},
      {"no birth year", {member("a", "Ann", std::nullopt)}, "User \"Ann\" needs a valid birth year."},
      {"a birth year after this year",
       {member("a", "Ann", thisYear + 1)},
       "User \"Ann\" cannot have a future birth year."},
      {"month 13", {member("a", "Ann", 1970, 13)}, "User \"Ann\" needs a birth month between 1 and 12."},
      {"month 0", {member("a", "Ann", 1970, 0)}, "User \"Ann\" needs a birth month between 1 and 12."},
      // The name test comes before the others, member by member in list order.
      {"an earlier member's missing year before a later blank name",
       {member("a", "Ann", std::nullopt), member("b", "")},
       "User \"Ann\" needs a valid birth year."},
      {"born this year, December", {member("a", "Ann", thisYear, 12)}, ""},
  };
  for (const Case& c : cases) {
    HouseholdDraft draft;
    // The same state in every case leaves the members as the only thing that varies.
    draft.stateCode = "CA";
    draft.members = c.members;
    EXPECT_EQ(failureOf(draft), c.message) << c.what;
  }
}

TEST(HouseholdDraftTest, TheCandidateTrimsNamesResolvesThePrimaryAndKeepsOnlyAValidLocality) {
  HouseholdDraft draft;
  draft.stateCode = "NY";
  draft.localityCode = "NY-NYC";
  draft.members = {member("a", "  Ann "), member("b", "Bo", 1980, 7)};
  // No member has this id, so the primary has to fall back to the first member in the list, "a".
  draft.selectedPrimary = "gone";
  const auto candidate = candidateHousehold(draft, thisYear);
  ASSERT_TRUE(candidate);
  EXPECT_EQ(candidate->users.at(0).name, "Ann");
  // Compares the whole profile at once, so a year or month lost on the way would show here as well
  // as a wrong name.
  EXPECT_EQ(candidate->users.at(1), (engine::UserProfile{"b", "Bo", 1980, 7}));
  EXPECT_EQ(candidate->primaryUserId, "a");
  EXPECT_EQ(candidate->localityCode, "NY-NYC");
  EXPECT_EQ(candidate->countryCode, "USA");
  EXPECT_EQ(candidate->currencyCode, "USD");

  // A locality of another state is not stored.
  draft.localityCode = "OH-CLE";
  EXPECT_EQ(candidateHousehold(draft, thisYear)->localityCode, std::nullopt);
  // Nothing left: the household is cleared.
  EXPECT_EQ(candidateHousehold(HouseholdDraft{}, thisYear), nullptr);
}

TEST(HouseholdDraftTest, ADraftIsDirtyOnlyWhenItsCanonicalFormDiffersFromTheSavedOne) {
  // The stored form is untidy: a padded name and state, lower-case codes, and no name for "b". The
  // draft loaded from it is tidy, yet the first case below expects it not to be dirty, so the
  // comparison has to normalise the stored side too.
  const engine::UserAccountContext saved =
      household({user("a", " Ann "), user("b", std::nullopt, 1980)}, " ny ", "ny-nyc", "b");
  const HouseholdDraft fresh = householdDraftFrom(&saved);
  // Loaded with trimmed names, the id for a blank one, the state and locality normalised.
  EXPECT_EQ(fresh.members.at(0).name, "Ann");
  EXPECT_EQ(fresh.members.at(1).name, "b");
  EXPECT_EQ(fresh.stateCode, "NY");
  EXPECT_EQ(fresh.localityCode, "NY-NYC");
  EXPECT_TRUE(fresh.members.at(0).loaded);

  struct Case {
    const char* what;
    std::function<void(HouseholdDraft&)> edit;
    bool dirty;
  };
  // The typed "Ann " trims back to "Ann" and so is no change. Choosing "a" instead of the stored
  // primary "b" is one, although the members stay the same.
  const std::vector<Case> cases{
      {"nothing changed", [](HouseholdDraft&) {}, false},
      {"a letter typed and deleted again", [](HouseholdDraft& d) { d.members[0].name = "Ann "; }, false},
      {"a name changed", [](HouseholdDraft& d) { d.members[0].name = "Anne"; }, true},
      {"another primary", [](HouseholdDraft& d) { d.selectedPrimary = "a"; }, true},
      {"a birth month", [](HouseholdDraft& d) { d.members[1].birthMonth = 2; }, true},
      {"the locality cleared", [](HouseholdDraft& d) { d.localityCode.reset(); }, true},
      {"a member removed", [](HouseholdDraft& d) { d.members.pop_back(); }, true},
  };
  for (const Case& c : cases) {
    // Each case edits its own copy, so a member removed or a locality cleared in one case does not
    // reach the next.
    HouseholdDraft draft = fresh;
    c.edit(draft);
    EXPECT_EQ(householdDraftIsDirty(draft, &saved), c.dirty) << c.what;
  }
}

TEST(HouseholdDraftTest, AnEmptySavedHouseholdAndAnEmptyDraftAreTheSame) {
  // No members and a state that is none of the 51: nothing is stored, so nothing differs.
  const engine::UserAccountContext unusable = household({}, "ZZ");
  const HouseholdDraft draft = householdDraftFrom(&unusable);
  EXPECT_EQ(draft.stateCode, std::nullopt);
  EXPECT_FALSE(householdDraftIsDirty(draft, &unusable));
  EXPECT_FALSE(householdDraftIsDirty(draft, nullptr));
  // A state alone, without members, is already something to store, so it differs from having no
  // household.
  HouseholdDraft withState = draft;
  withState.stateCode = "TX";
  EXPECT_TRUE(householdDraftIsDirty(withState, nullptr));
}

TEST(HouseholdDraftTest, RemovedIdsAreTheSavedMembersTheDraftNoLongerHolds) {
  const engine::UserAccountContext saved = household({user("a", "Ann"), user("b", "Bo"), user("c", "Cy")});
  HouseholdDraft draft = householdDraftFrom(&saved);
  draft.members.erase(draft.members.begin());
  // After the first erase the list is b, c, so begin() + 1 now points at "c" and "b" is the one
  // that stays.
  draft.members.erase(draft.members.begin() + 1);
  // The new member was never stored, so its id must not turn up among the removed ones.
  draft.members.push_back(member("new", "Dee"));
  const app::UserIdSet removed = removedUserIds(draft, &saved);
  EXPECT_EQ(std::vector<std::string>(removed.begin(), removed.end()), (std::vector<std::string>{"a", "c"}));
  // Without a saved household there is nothing a draft could have removed.
  EXPECT_TRUE(removedUserIds(draft, nullptr).empty());
}

TEST(HouseholdDraftTest, RemovingThePrimaryMakesTheFirstRemainingMemberPrimary) {
  const engine::UserAccountContext saved =
      household({user("a", "Ann"), user("b", "Bo"), user("c", "Cy")}, "NY", std::nullopt, "b");
  HouseholdDraft draft = householdDraftFrom(&saved);
  EXPECT_EQ(resolvedPrimaryUserId(draft), "b");
  // Takes out "b" but leaves the draft's selectedPrimary as it was. The stale id is resolved when
  // it is read, which is why code that removes a member need not pick a new primary.
  draft.members.erase(draft.members.begin() + 1);
  EXPECT_EQ(resolvedPrimaryUserId(draft), "a");
  draft.members.clear();
  EXPECT_EQ(resolvedPrimaryUserId(draft), std::nullopt);
}

TEST(HouseholdDraftTest, StillUsedMessageNamesEveryPlan) {
  // Builds a plan that differs from the others only in its id and name; the message is expected to
  // quote the names in the order given.
  auto plan = [](std::string name) {
    return std::make_shared<const engine::FinancialPlan>(
        engine::FinancialPlan::empty("id-" + name, name, engine::DateTime::utc(2030), engine::DateTime::utc(2040)));
  };
  EXPECT_EQ(stillUsedMessage("Ann", {plan("Early"), plan("Late")}),
            "Ann is still used by \"Early\", \"Late\". Remove Ann from those plans first: income and expense owners, "
            "retirement-linked dates, milestones, and Social Security.");
  EXPECT_EQ(newMemberName(0), "You");
  EXPECT_EQ(newMemberName(1), "Partner");
  // From the third member on there is no suggestion to offer, and an empty name is refused by
  // candidateHousehold() until one is typed.
  EXPECT_EQ(newMemberName(2), "");
}

TEST(HouseholdDraftTest, LocalityChoicesFollowTheStateAndKeepAnUnsupportedCode) {
  // The Ohio entry sits between the two New York ones, so the cases show both the filtering by
  // state and that the remaining entries keep their order.
  const std::vector<LocalityJurisdiction> list =
      localityJurisdictions({jurisdiction("NY", "NYC", "New York City"), jurisdiction("OH", "CLE", "Cleveland"),
                             jurisdiction("NY", "YON", "Yonkers")});
  struct Case {
    const char* what;
    std::optional<std::string> state;
    std::optional<std::string> locality;
    std::vector<LocalityChoice> choices;
  };
  // "None" appears as soon as there is a listed locality or a stored code to choose against; Texas
  // without a code gives no choices at all. A stored code that the list lacks is added last and
  // marked unsupported, so the current value can still be shown.
  const std::vector<Case> cases{
      {"no state", std::nullopt, std::nullopt, {}},
      {"a state without localities", "TX", std::nullopt, {}},
      {"the state's localities in the list's order",
       "NY",
       std::nullopt,
       {{std::nullopt, "None"}, {"NY-NYC", "New York City"}, {"NY-YON", "Yonkers"}}},
      {"a listed code", "NY", "NY-YON", {{std::nullopt, "None"}, {"NY-NYC", "New York City"}, {"NY-YON", "Yonkers"}}},
      {"a code the list lacks",
       "OH",
       "OH-AKR",
       {{std::nullopt, "None"}, {"OH-CLE", "Cleveland"}, {"OH-AKR", "Unsupported (OH-AKR)"}}},
      {"a state without localities but a stored code",
       "TX",
       "TX-AUS",
       {{std::nullopt, "None"}, {"TX-AUS", "Unsupported (TX-AUS)"}}},
  };
  for (const Case& c : cases) {
    HouseholdDraft draft;
    draft.stateCode = c.state;
    draft.localityCode = c.locality;
    EXPECT_EQ(localityChoices(draft, list), c.choices) << c.what;
  }
}

}  // namespace
}  // namespace kestrova::ui
