/*
 * Pins down the milestone arithmetic, the copy-style updates and the strict JSON form. Two helpers
 * build households and entries that differ only in what the longevity computation reads, so the
 * expected years can be checked by hand. The far-year cases separate two limits: the integer range
 * in maxLongevityYear and the calendar range in deriveEndDate. Written JSON is compared as dumped
 * text, which also fixes the order of the keys.
 */
#include "engine/plan/plan_milestones.h"

#include <gtest/gtest.h>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

// Members differ only in id and birth year; the other profile fields get the same fixed values.
UserAccountContext householdBorn(std::initializer_list<std::pair<const char*, int64_t>> members) {
  UserAccountContext household;
  for (const auto& [id, birthYear] : members) household.users.push_back(UserProfile{id, std::nullopt, birthYear, 1});
  return household;
}

// Leaving out the age gives an entry that exists but falls back to 95, which is a different path
// from having no entry.
PlanUserMilestone milestone(std::string userId, std::optional<int64_t> longevityAge = std::nullopt) {
  PlanUserMilestone entry{std::move(userId)};
  entry.longevityAge = longevityAge;
  return entry;
}

TEST(PlanMilestonesTest, MaxLongevityYearTakesTheLatestMember) {
  const auto single = householdBorn({{"a", 1968}});
  // No entry at all: 1968 + 95 = 2063.
  EXPECT_EQ(PlanMilestones{}.maxLongevityYear(single), 2063);
  EXPECT_EQ(PlanMilestones{}.deriveEndDate(single), DateTime::utc(2063, 12, 31));

  const auto couple = householdBorn({{"a", 1960}, {"b", 1965}});
  // Both members reach the same year, 1960 + 100 and 1965 + 95.
  EXPECT_EQ((PlanMilestones{{milestone("a", 100), milestone("b")}}).maxLongevityYear(couple), 2060);
  // Here a reaches only 2050, so b decides although its entry has no age.
  EXPECT_EQ((PlanMilestones{{milestone("a", 90), milestone("b")}}).maxLongevityYear(couple), 2060);
  // With 1960 + 110 = 2070 a passes b, who has no entry and counts to 2060.
  EXPECT_EQ((PlanMilestones{{milestone("a", 110)}}).maxLongevityYear(couple), 2070);
  // Entries of people outside the household play no part.
  EXPECT_EQ((PlanMilestones{{milestone("x", 140), milestone("a", 90)}}).maxLongevityYear(couple), 2060);

  // An entry alone yields no year, because the members are what is iterated.
  EXPECT_EQ(PlanMilestones{{milestone("a")}}.maxLongevityYear(UserAccountContext{}), std::nullopt);
  EXPECT_EQ(PlanMilestones{}.deriveEndDate(UserAccountContext{}), std::nullopt);
}

TEST(PlanMilestonesTest, FarLongevityYearsEndAtTheCalendarsLastYearEnd) {
  // The horizon never fails, whatever a document holds.
  const auto overflowing = householdBorn({{"a", INT64_MAX - 10}});
  // The default age of 95 takes the birth year 85 past the largest integer, so the sum is held at
  // that limit.
  EXPECT_EQ(PlanMilestones{}.maxLongevityYear(overflowing), INT64_MAX);
  EXPECT_EQ(PlanMilestones{}.deriveEndDate(overflowing), DateTime::utc(275759, 12, 31));

  const auto born1935 = householdBorn({{"a", 1935}});
  // These sums fit the integers and exceed only the calendar, so the clamp in deriveEndDate is
  // what gets tested, at both ends.
  EXPECT_EQ((PlanMilestones{{milestone("a", 1'000'000'000'000'000)}}).deriveEndDate(born1935),
            DateTime::utc(275759, 12, 31));
  EXPECT_EQ((PlanMilestones{{milestone("a", -1'000'000'000'000'000)}}).deriveEndDate(born1935),
            DateTime::utc(-271821, 12, 31));
  // Operands of opposite sign cannot overflow, so even the smallest age gives the exact sum.
  EXPECT_EQ((PlanMilestones{{milestone("a", INT64_MIN)}}).maxLongevityYear(born1935), INT64_MIN + 1935);
}

TEST(PlanMilestonesTest, UpsertReplacesInPlaceOrAppends) {
  // Two entries for a show that upsert rewrites both, whereas forUser returns the first, with age
  // 90.
  const PlanMilestones milestones{{milestone("a", 90), milestone("b"), milestone("a", 91)}};

  const auto replaced = milestones.upsert(milestone("a", 100));
  EXPECT_EQ(replaced, (PlanMilestones{{milestone("a", 100), milestone("b"), milestone("a", 100)}}));

  const auto appended = milestones.upsert(milestone("c", 80));
  ASSERT_EQ(appended.users.size(), 4u);
  EXPECT_EQ(appended.users.back(), milestone("c", 80));
  EXPECT_EQ(milestones.users.size(), 3u);  // the original is untouched

  EXPECT_EQ(milestones.forUser("a")->longevityAge, 90);
  EXPECT_EQ(milestones.forUser("z"), std::nullopt);
}

// A value of -90.5 must become -90; rounding down would give -91. Null reads like a missing key.
TEST(PlanUserMilestoneTest, ReadsTruncatedNumbersAndWritesPresentFieldsOnly) {
  const auto entry = PlanUserMilestone::fromJson(
      Json::parse(R"({"userId": " a ", "retirementYear": 2030.9, "retirementMonth": null, "longevityAge": -90.5})"));
  EXPECT_EQ(entry.userId, "a");
  EXPECT_EQ(entry.retirementYear, 2030);
  EXPECT_EQ(entry.retirementMonth, std::nullopt);
  EXPECT_EQ(entry.longevityAge, -90);

  EXPECT_EQ(milestone("a", 92).toJson().dump(), R"({"userId":"a","longevityAge":92})");
  const PlanUserMilestone full{"a", 2040, 6, 95};
  EXPECT_EQ(full.toJson().dump(), R"({"userId":"a","retirementYear":2040,"retirementMonth":6,"longevityAge":95})");
  EXPECT_EQ(PlanUserMilestone::fromJson(full.toJson()), full);
  EXPECT_EQ((PlanMilestones{{full, milestone("b")}}).toJson().dump(),
            R"({"users":[{"userId":"a","retirementYear":2040,"retirementMonth":6,"longevityAge":95},{"userId":"b"}]})");
}

// Several rows hold a second fault in a later field, so the expected message proves the order of
// the checks as well as the wording. In the third row, for instance, both year and month are text
// and the year must be the one named.
TEST(PlanUserMilestoneTest, ReaderFailsInOrderWithFixedMessages) {
  const struct {
    const char* json;
    const char* message;
  } cases[] = {
      {R"({"userId": "  ", "retirementYear": "x"})", "milestone.userId must be a non-empty string."},
      {R"({"retirementYear": 2040})", "milestone.userId must be a non-empty string."},
      {R"({"userId": "a", "retirementYear": "2040", "retirementMonth": "x"})",
       "milestone.retirementYear must be numeric when provided."},
      {R"({"userId": "a", "retirementMonth": true, "longevityAge": "x"})",
       "milestone.retirementMonth must be numeric when provided."},
      {R"({"userId": "a", "longevityAge": [90]})", "milestone.longevityAge must be numeric when provided."},
  };
  for (const auto& c : cases) {
    try {
      PlanUserMilestone::fromJson(Json::parse(c.json));
      // Reached only when the reader accepts bad input; the failure is recorded and the remaining
      // rows still run.
      ADD_FAILURE() << "no error for " << c.json;
    } catch (const FormatError& error) {
      EXPECT_STREQ(error.what(), c.message) << c.json;
    }
  }
}

// The second patch sets two fields that are not neighbours, which shows that the year between them
// stays at 2040.
TEST(PlanUserMilestoneTest, CopyWithReplacesOnlyGivenFields) {
  const PlanUserMilestone entry{"a", 2040, 6, 92};
  EXPECT_EQ(entry.copyWith({.retirementYear = 2042}), (PlanUserMilestone{"a", 2042, 6, 92}));
  EXPECT_EQ(entry.copyWith({.userId = "b", .retirementMonth = 1}), (PlanUserMilestone{"b", 2040, 1, 92}));
  EXPECT_EQ(entry.copyWith({}), entry);
}

}  // namespace
}  // namespace kestrova::engine
