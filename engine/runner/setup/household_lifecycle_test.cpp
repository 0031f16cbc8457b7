/*
 * Checks the household's life years through small made-up families whose last years can be added
 * up by hand: birth year plus 95, or plus the milestone's age. The helpers build members,
 * milestones and contexts, and turn owner numbers back into ids so that the expectations read as
 * names. The tests then go through the death of the primary user, kept years, the choice of
 * recipient, empty households, owned incomes, repeated ids and years at the ends of the integer
 * range. Most run a table of cases with a label or the inputs printed on failure.
 */
#include "engine/runner/setup/household_lifecycle.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

UserProfile member(std::string id, int64_t birthYear) {
  return UserProfile{std::move(id), std::nullopt, birthYear, 1};
}

// A null age gives a milestone that is present but says nothing, which has to fall back to 95 just
// like no milestone.
PlanUserMilestone longevity(std::string userId, std::optional<int64_t> age) {
  PlanUserMilestone milestone;
  milestone.userId = std::move(userId);
  milestone.longevityAge = age;
  return milestone;
}

// Keeps the order of the users, so comparing the result also checks the household order.
std::vector<std::string> ids(const std::vector<UserProfile>& users) {
  std::vector<std::string> result;
  for (const auto& user : users) result.push_back(user.id);
  return result;
}

// Whether a member with the id is alive in `year`.
bool isUserActive(const HouseholdLifecycle& lifecycle, const std::string& userId, int64_t year) {
  // A numbering made afresh from the same context gives the same numbers as the lifecycle's own,
  // which lets the tests ask by id.
  const std::optional<OwnerNumber> owner = OwnerNumbering(lifecycle.userContext()).find(userId);
  // An id outside the household has no number and counts as not alive.
  return owner && lifecycle.isOwnerActive(*owner, year);
}

// The id of the member who takes over accounts left without a living owner in `year`.
std::optional<std::string> transferRecipientForYear(const HouseholdLifecycle& lifecycle, int64_t year) {
  const std::optional<OwnerNumber> owner = lifecycle.transferRecipientOwnerForYear(year);
  if (!owner) return std::nullopt;
  return OwnerNumbering(lifecycle.userContext()).idOf(*owner);
}

// The ids of the members whose deaths take effect on January 1 of `year`.
std::vector<std::string> dyingBeforeYear(const HouseholdLifecycle& lifecycle, int64_t year) {
  // The owners come in household order and the ids keep it, so expectations must list them that
  // way.
  return OwnerNumbering(lifecycle.userContext()).idsOf(lifecycle.ownersDyingBeforeYear(year));
}

UserAccountContext household(std::vector<UserProfile> users, std::optional<std::string> primaryUserId) {
  // The values go in by position. The four codes after the primary id are there to be read back
  // from the contexts of later years, which must carry them on unchanged.
  UserAccountContext context{std::move(users), std::move(primaryUserId), "USA", "CA", "CA-SF", "EUR"};
  return context;
}

// "a" (primary) lives to 2050, "b" to 2058.
HouseholdLifecycle couple() {
  // 1955 + 95 = 2050 and 1963 + 95 = 2058, so the primary user dies first and "b" is alone from
  // 2051 to 2058.
  return HouseholdLifecycle(household({member("a", 1955), member("b", 1963)}, "a"), PlanMilestones{});
}

// The member is born in 1960, so the default gives 2055, an age of 88 gives 2048, and the first of
// two milestones, 90, gives 2050.
TEST(HouseholdLifecycleTest, MemberLivesThroughTheLongevityYear) {
  const struct {
    const char* label;
    std::vector<PlanUserMilestone> milestones;
    int64_t lastYear;
  } cases[] = {
      {"no milestone", {}, 2055},
      {"milestone without an age", {longevity("m", std::nullopt)}, 2055},
      {"milestone of another member", {longevity("other", 80)}, 2055},
      {"own age", {longevity("m", 88)}, 2048},
      {"first milestone of the member wins", {longevity("m", 90), longevity("m", 70)}, 2050},
  };
  // Each case looks at both sides of the boundary: alive in the last year, gone the year after,
  // and reported as dying in that one following year only.
  for (const auto& c : cases) {
    const HouseholdLifecycle lifecycle(household({member("m", 1960)}, std::nullopt), PlanMilestones{c.milestones});
    EXPECT_TRUE(isUserActive(lifecycle, "m", c.lastYear)) << c.label;
    EXPECT_FALSE(isUserActive(lifecycle, "m", c.lastYear + 1)) << c.label;
    EXPECT_TRUE(dyingBeforeYear(lifecycle, c.lastYear).empty()) << c.label;
    EXPECT_EQ(dyingBeforeYear(lifecycle, c.lastYear + 1), std::vector<std::string>{"m"}) << c.label;
    EXPECT_TRUE(dyingBeforeYear(lifecycle, c.lastYear + 2).empty()) << c.label;
    // The transition falls in the year after the last one lived, so a last year of 2048 gives
    // 2049.
    EXPECT_EQ(lifecycle.transitionYearsBetween(2000, 2100), std::vector<int64_t>{c.lastYear + 1}) << c.label;
  }
}

// Follows the couple over the turn from 2050 to 2051, the first year without "a".
TEST(HouseholdLifecycleTest, SurvivorTakesOverAfterThePrimaryDies) {
  const auto lifecycle = couple();

  EXPECT_EQ(ids(lifecycle.activeUsersForYear(2050)), (std::vector<std::string>{"a", "b"}));
  // The longevity year itself still belongs to "a", so the primary user has not changed yet.
  EXPECT_EQ(lifecycle.contextForYear(2050)->primaryUserId, "a");

  EXPECT_EQ(ids(lifecycle.activeUsersForYear(2051)), std::vector<std::string>{"b"});
  EXPECT_EQ(transferRecipientForYear(lifecycle, 2051), "b");
  const auto context = lifecycle.contextForYear(2051);
  ASSERT_TRUE(context);
  EXPECT_EQ(ids(context->users), std::vector<std::string>{"b"});
  EXPECT_EQ(context->primaryUserId, "b");
  // The status follows from the members left in the year's context, which is one person here.
  EXPECT_EQ(context->filingStatus(), TaxFilingStatus::single);
  EXPECT_EQ(context->toJson()["countryCode"], "USA");
  EXPECT_EQ(context->toJson()["stateCode"], "CA");
  EXPECT_EQ(context->toJson()["localityCode"], "CA-SF");
  EXPECT_EQ(context->toJson()["currencyCode"], "EUR");
}

// The kept years hand out what the lifecycle works out for any other year: across the primary's
// death, at the kept range's ends and outside it.
TEST(HouseholdLifecycleTest, KeptYearsGiveTheHouseholdsOfEveryOtherYear) {
  // This one keeps nothing and so builds every household on demand, as the measure for the other.
  const auto workedOut = couple();
  auto kept = couple();
  kept.keepContextsForYears(2049, 2052);
  // The range runs past both ends of 2049 to 2052, and also past 2058, so the last two years
  // compare households with nobody left.
  for (int64_t year = 2047; year <= 2060; ++year) {
    EXPECT_EQ(kept.contextForYear(year)->toJson(), workedOut.contextForYear(year)->toJson()) << year;
  }
  EXPECT_EQ(kept.contextForYear(2051)->primaryUserId, "b");
}

// Tells lending from building by address, since the contents would be equal either way.
TEST(HouseholdLifecycleTest, AKeptYearsHouseholdIsLentAndAnyOtherIsMadeInPlace) {
  auto kept = couple();
  kept.keepContextsForYears(2049, 2052);
  std::optional<UserAccountContext> made;
  // The same address proves that no copy was made.
  EXPECT_EQ(&kept.contextForYear(2051, made), kept.keptContextForYear(2051));
  // A kept year must leave the caller's object alone.
  EXPECT_FALSE(made);
  // 2055 lies after the kept range, so the household has to be built in `made`.
  const std::optional<UserAccountContext>& later = kept.contextForYear(2055, made);
  EXPECT_EQ(&later, &made);
  ASSERT_TRUE(later);
  EXPECT_EQ(ids(later->users), std::vector<std::string>{"b"});
  EXPECT_EQ(later->primaryUserId, "b");
}

// Being the recipient and being the primary user are separate: the recipient matters for accounts
// even while the primary user lives.
TEST(HouseholdLifecycleTest, RecipientOutlivesTheOthersWhileThePrimaryStaysPrimary) {
  // Both alive: the recipient is whoever lives longest, the context keeps its primary user.
  const auto lifecycle = couple();
  // "b" lives to 2058 and "a" to 2050, so "b" is chosen although both are alive in 2040.
  EXPECT_EQ(transferRecipientForYear(lifecycle, 2040), "b");
  EXPECT_EQ(lifecycle.contextForYear(2040)->primaryUserId, "a");

  // Without a primary id the first member is the primary user, not the recipient.
  const HouseholdLifecycle unnamed(household({member("a", 1955), member("b", 1963)}, std::nullopt), {});
  EXPECT_EQ(unnamed.contextForYear(2040)->primaryUserId, "a");
  // Once "a" has died the role passes on in the same way as with a named primary user.
  EXPECT_EQ(unnamed.contextForYear(2051)->primaryUserId, "b");
}

// "q" stands before "p" in the household, so the cases can tell a choice by order from a choice by
// primary id.
TEST(HouseholdLifecycleTest, RecipientAmongSurvivorsSharingTheLatestLongevityYear) {
  // "x" lives to 2040; "p", "q" and "r" to 2050.
  const std::vector<UserProfile> users = {member("x", 1945), member("q", 1955), member("p", 1955), member("r", 1955)};
  const struct {
    std::optional<std::string> primaryUserId;
    const char* recipient;
  } cases[] = {
      {"p", "p"},           // the primary user is one of them
      {"x", "q"},           // the primary user lives shorter: the first of them
      {std::nullopt, "q"},  // the first member is primary but not a candidate
      {"nobody", "q"},
  };
  for (const auto& c : cases) {
    const HouseholdLifecycle lifecycle(household(users, c.primaryUserId), {});
    // "x" is alive in 2030 and dead in 2045, yet the answer must be the same, as only the latest
    // longevity year, 2050, decides.
    EXPECT_EQ(transferRecipientForYear(lifecycle, 2030), c.recipient) << c.primaryUserId.value_or("-");
    EXPECT_EQ(transferRecipientForYear(lifecycle, 2045), c.recipient) << c.primaryUserId.value_or("-");
  }
  // After the primary "x" has died the recipient becomes the year's primary user.
  const HouseholdLifecycle lifecycle(household(users, "x"), {});
  // 1945 + 95 = 2040 is the last year in which "x" is primary.
  EXPECT_EQ(lifecycle.contextForYear(2040)->primaryUserId, "x");
  EXPECT_EQ(lifecycle.contextForYear(2041)->primaryUserId, "q");
}

// 2059 is the first year after both have died, as "b" lives through 2058.
TEST(HouseholdLifecycleTest, NobodyLeft) {
  const auto lifecycle = couple();
  EXPECT_TRUE(lifecycle.activeUsersForYear(2059).empty());
  EXPECT_EQ(transferRecipientForYear(lifecycle, 2059), std::nullopt);
  const auto context = lifecycle.contextForYear(2059);
  // A household whose members have all died is still a household: the context is present but
  // empty, unlike the null one of a run without a household.
  ASSERT_TRUE(context);
  EXPECT_TRUE(context->users.empty());
  EXPECT_EQ(context->primaryUserId, std::nullopt);
  // The codes outlive the members, so currency and locality can still be read from the empty
  // context.
  EXPECT_EQ(context->currencyCode, "EUR");
  EXPECT_EQ(context->localityCode, "CA-SF");
}

// Both kinds of absence, no context at all and a context with no members, must give the same
// answers here.
TEST(HouseholdLifecycleTest, WithoutMembersNothingHappensAndEveryIncomePays) {
  const struct {
    const char* label;
    std::optional<UserAccountContext> userContext;
  } cases[] = {{"no household", std::nullopt}, {"empty household", household({}, "a")}};
  for (const auto& c : cases) {
    // The milestone names "a", who is no member, so it must not bring anybody to life.
    const HouseholdLifecycle lifecycle(c.userContext, PlanMilestones{{longevity("a", 80)}});
    EXPECT_FALSE(lifecycle.isEnabled()) << c.label;
    EXPECT_TRUE(lifecycle.activeUsersForYear(2030).empty()) << c.label;
    EXPECT_TRUE(dyingBeforeYear(lifecycle, 2030).empty()) << c.label;
    EXPECT_TRUE(lifecycle.transitionYearsBetween(1900, 2200).empty()) << c.label;
    EXPECT_EQ(transferRecipientForYear(lifecycle, 2030), std::nullopt) << c.label;
    EXPECT_EQ(lifecycle.earliestBirthYear(), std::nullopt) << c.label;
    // With no longevity years at all, an owner id cannot be checked and the income pays, whoever
    // is named.
    EXPECT_TRUE(lifecycle.isOwnedIncomeActive("a", 2030)) << c.label;
    EXPECT_TRUE(lifecycle.isOwnedIncomeActive(std::nullopt, 2030)) << c.label;
  }
  // Here the two kinds part: without a household there is no context, while an empty one gives a
  // context that keeps its codes but drops the primary id "a".
  EXPECT_EQ(HouseholdLifecycle(std::nullopt, {}).contextForYear(2030), std::nullopt);
  const auto empty = HouseholdLifecycle(household({}, "a"), {}).contextForYear(2030);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->users.empty());
  EXPECT_EQ(empty->primaryUserId, std::nullopt);
  EXPECT_EQ(empty->stateCode, "CA");
}

// An income without an owner pays even in 2100, after everybody has died, while one whose owner is
// not in the household never pays.
TEST(HouseholdLifecycleTest, OwnedIncomePaysWhileItsOwnerLives) {
  const auto lifecycle = couple();
  const struct {
    std::optional<std::string> ownerId;
    int64_t year;
    bool pays;
  } cases[] = {
      {std::nullopt, 2100, true}, {"a", 2050, true}, {"a", 2051, false}, {"b", 2051, true}, {"stranger", 2030, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lifecycle.isOwnedIncomeActive(c.ownerId, c.year), c.pays) << c.ownerId.value_or("-") << " " << c.year;
  }
  EXPECT_FALSE(isUserActive(lifecycle, "stranger", 2030));
}

// Asks for the last year itself, where the largest integer stands for no end and a missing value
// for an income that never pays.
TEST(HouseholdLifecycleTest, AnOwnedIncomePaysThroughItsOwnersLongevityYear) {
  // The answer for an income that no death can stop, so that any year compares as not later.
  constexpr int64_t always = std::numeric_limits<int64_t>::max();
  const struct {
    const char* label;
    std::optional<UserAccountContext> userContext;
    std::optional<std::string> ownerId;
    std::optional<int64_t> lastYear;
  } cases[] = {
      {"member", household({member("a", 1955), member("b", 1963)}, "a"), "a", 2050},
      {"second member", household({member("a", 1955), member("b", 1963)}, "a"), "b", 2058},
      {"no owner", household({member("a", 1955)}, "a"), std::nullopt, always},
      {"not a member", household({member("a", 1955)}, "a"), "stranger", std::nullopt},
      {"no household", std::nullopt, "a", always},
      {"no members", household({}, "a"), "a", always},
  };
  for (const auto& c : cases) {
    const HouseholdLifecycle lifecycle(c.userContext, PlanMilestones{});
    EXPECT_EQ(lifecycle.lastYearOwnedIncomePays(c.ownerId), c.lastYear) << c.label;
  }
}

// Two members share 2050, so 2051 must come up once, and the household order 2050, 2040, 2050,
// 2030 must come out ascending.
TEST(HouseholdLifecycleTest, TransitionYearsAreDistinctSortedAndInclusive) {
  // Longevity years 2050, 2040, 2050, 2030 in household order.
  const HouseholdLifecycle lifecycle(
      household({member("a", 1955), member("b", 1945), member("c", 1955), member("d", 1935)}, "a"), {});
  const struct {
    int64_t startYear;
    int64_t endYear;
    std::vector<int64_t> years;
  } cases[] = {
      {2000, 2100, {2031, 2041, 2051}},
      {2031, 2051, {2031, 2041, 2051}},
      {2032, 2050, {2041}},
      {2052, 2100, {}},
      {2060, 2000, {}},
  };
  // Both bounds count: 2031 to 2051 finds all three years, while 2032 to 2050 cuts off the first
  // and the last and leaves 2041. A range that ends before it starts finds none.
  for (const auto& c : cases) {
    EXPECT_EQ(lifecycle.transitionYearsBetween(c.startYear, c.endYear), c.years) << c.startYear << "-" << c.endYear;
  }
  // The year is listed once as a transition, but both members who die are reported.
  EXPECT_EQ(dyingBeforeYear(lifecycle, 2051), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(lifecycle.earliestBirthYear(), 1935);
}

// Alone, the member born in 1950 would live to 2045; sharing the id with the one born in 1960
// moves both to 2055.
TEST(HouseholdLifecycleTest, RepeatedMemberIdSharesTheLastMembersLongevityYear) {
  const HouseholdLifecycle lifecycle(household({member("a", 1950), member("a", 1960)}, "a"), {});
  EXPECT_EQ(ids(lifecycle.activeUsersForYear(2046)), (std::vector<std::string>{"a", "a"}));
  // One entry for the id, at 2055 + 1, and none at 2046 for the first member's own years.
  EXPECT_EQ(lifecycle.transitionYearsBetween(2000, 2100), std::vector<int64_t>{2056});
  // The incomes of the id pay through 1960 + 95, not only through the first member's 2045.
  EXPECT_TRUE(lifecycle.isOwnedIncomeActive("a", 2046));
  EXPECT_TRUE(lifecycle.isOwnedIncomeActive("a", 2055));
  EXPECT_FALSE(lifecycle.isOwnedIncomeActive("a", 2056));
}

// Owners by number: "a" is owner 0 for both its members, "b", third in the household, owner 1, and
// 2 is nobody's.
TEST(HouseholdLifecycleTest, OwnerNumbersFindTheFirstLivingMemberOfTheirId) {
  // Both "a" live to 2055, as the later one does; "b" lives to 2050.
  const HouseholdLifecycle lifecycle(household({member("a", 1950), member("a", 1960), member("b", 1955)}, "b"), {});
  // The birth year shows which member was found: 1950 is the first "a", 1960 would be the second.
  // A missing birth year means that nobody was found.
  const struct {
    OwnerNumber owner;
    int64_t year;
    std::optional<int64_t> birthYear;
  } cases[] = {
      {0, 2055, 1950}, {0, 2056, std::nullopt}, {1, 2050, 1955}, {1, 2051, std::nullopt}, {2, 2030, std::nullopt},
  };
  for (const auto& c : cases) {
    const UserProfile* living = lifecycle.livingMemberOf(c.owner, c.year);
    EXPECT_EQ(living != nullptr ? std::optional(living->birthYear) : std::nullopt, c.birthYear)
        << c.owner << " " << c.year;
    // Both questions must agree in every case, as isOwnerActive is answered through
    // livingMemberOf.
    EXPECT_EQ(lifecycle.isOwnerActive(c.owner, c.year), c.birthYear.has_value()) << c.owner << " " << c.year;
  }
  // The "a" live longest: the first of them takes over, though "b" is the primary member.
  EXPECT_EQ(lifecycle.transferRecipientOwnerForYear(2030), 0u);
  // 2055 is the last year anybody lives, so it still has a recipient and 2056 has none.
  EXPECT_EQ(lifecycle.transferRecipientOwnerForYear(2055), 0u);
  EXPECT_EQ(lifecycle.transferRecipientOwnerForYear(2056), std::nullopt);
}

// Uses the ends of the 64-bit range, where adding one to a longevity year or adding an age to a
// birth year would leave the range.
TEST(HouseholdLifecycleTest, ExtremeYearsNeitherOverflowNorWrap) {
  constexpr int64_t max = std::numeric_limits<int64_t>::max();
  constexpr int64_t min = std::numeric_limits<int64_t>::min();
  // A longevity year beyond the integers is the last one: the member lives to the end of any run.
  const HouseholdLifecycle ageless(household({member("a", max - 10)}, "a"), {});
  EXPECT_TRUE(isUserActive(ageless, "a", max));

  // With an age of 0 the longevity year is exactly the largest integer, with nothing cut off.
  const HouseholdLifecycle lifecycle(household({member("a", max)}, "a"), PlanMilestones{{longevity("a", 0)}});
  EXPECT_TRUE(isUserActive(lifecycle, "a", max));
  // The death would take effect one year past the largest integer, so no range can contain it, not
  // even the widest.
  EXPECT_TRUE(lifecycle.transitionYearsBetween(min, max).empty());
  // The largest year is not below the smallest, so the test ends before any addition.
  EXPECT_TRUE(dyingBeforeYear(lifecycle, min).empty());
}

}  // namespace
}  // namespace kestrova::engine
