/*
 * Covers a member's age, shown name and JSON form. The age tests probe the points where the result
 * changes: the start of the birth month, the limits 0 and 150, and the ends of the 64-bit range.
 * The reader tests compare parsed fields, dumped text and exact error messages, including which
 * error comes first when several values are bad.
 */
#include "engine/state/user_profile.h"

#include <gtest/gtest.h>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

TEST(UserProfileTest, AgeOnCountsFromTheFirstOfTheBirthMonth) {
  const UserProfile user{"u1", std::nullopt, 1970, 3};
  // 2030 - 1970 is 60, less one because February precedes birth month 3; the last second of
  // February still counts as before.
  EXPECT_EQ(user.ageOn(DateTime::utc(2030, 2, 15)), 59);
  EXPECT_EQ(user.ageOn(DateTime::utc(2030, 2, 28, 23, 59, 59)), 59);
  EXPECT_EQ(user.ageOn(DateTime::utc(2030, 3, 1)), 60);
  EXPECT_EQ(user.ageOn(DateTime::utc(2030, 12, 31)), 60);
  // A date before the birth year gives 0, not a negative age, and 2300 - 1970 = 330 is cut to 150.
  EXPECT_EQ(user.ageOn(DateTime::utc(1969, 6, 1)), 0);
  EXPECT_EQ(user.ageOn(DateTime::utc(2300, 6, 1)), 150);
}

TEST(UserProfileTest, AgeAtYearEndIsClamped) {
  const UserProfile user{"u1", std::nullopt, 1970, 12};
  EXPECT_EQ(user.ageAtYearEnd(2030), 60);  // the birth month plays no part
  EXPECT_EQ(user.ageAtYearEnd(1960), 0);
  EXPECT_EQ(user.ageAtYearEnd(2170), 150);
  // 2120 - 1970 is exactly 150, the first year at the limit; 2119 is one below it.
  EXPECT_EQ(user.ageAtYearEnd(2120), 150);
  EXPECT_EQ(user.ageAtYearEnd(2119), 149);
  // Extreme birth years from a document must not overflow the subtraction.
  EXPECT_EQ((UserProfile{"x", std::nullopt, INT64_MIN, 1}).ageAtYearEnd(INT64_MAX), 150);
  EXPECT_EQ((UserProfile{"x", std::nullopt, INT64_MAX, 1}).ageAtYearEnd(INT64_MIN), 0);
}

TEST(UserProfileTest, DisplayNameFallsBackToTheId) {
  EXPECT_EQ((UserProfile{"u1", "  Ada ", 1970}).displayName(), "Ada");
  EXPECT_EQ((UserProfile{"u1", "   ", 1970}).displayName(), "u1");
  EXPECT_EQ((UserProfile{"u1", std::nullopt, 1970}).displayName(), "u1");
}

TEST(UserProfileTest, ReadsTrimmedValuesAndTruncatesNumbers) {
  // Fractions are cut off, not rounded: 1970.9 gives 1970 and 4.7 gives 4.
  const auto user =
      UserProfile::fromJson(Json::parse(R"({"id": "  u1 ", "name": " Ada ", "birthYear": 1970.9, "birthMonth": 4.7})"));
  EXPECT_EQ(user.id, "u1");
  EXPECT_EQ(user.name, "Ada");
  EXPECT_EQ(user.birthYear, 1970);
  EXPECT_EQ(user.birthMonth, 4);

  // Cutting off goes toward zero, so -1.5 gives -1 and not -2. A negative year is accepted, as the
  // reader checks no calendar range.
  const auto defaults =
      UserProfile::fromJson(Json::parse(R"({"id": "u2", "name": "  ", "birthYear": -1.5, "birthMonth": null})"));
  EXPECT_EQ(defaults.name, std::nullopt);
  EXPECT_EQ(defaults.birthYear, -1);
  EXPECT_EQ(defaults.birthMonth, 1);

  EXPECT_EQ(user.toJson().dump(), R"({"id":"u1","name":"Ada","birthYear":1970,"birthMonth":4})");
  EXPECT_EQ(defaults.toJson().dump(), R"({"id":"u2","birthYear":-1,"birthMonth":1})");
}

TEST(UserProfileTest, ReaderFailsInOrderWithFixedMessages) {
  // Rows with more than one bad value fix the order of the checks: id before birthYear, birthYear
  // before birthMonth, and the kind of birthMonth before name.
  const struct {
    const char* json;
    const char* message;
  } cases[] = {
      {R"({"id": "   ", "birthYear": "x"})", "user.id must be a non-empty string."},
      {R"({"id": 7, "birthYear": 1970})", "user.id must be a non-empty string."},
      {R"({"birthYear": 1970})", "user.id must be a non-empty string."},
      {R"({"id": "u", "birthYear": "1970", "birthMonth": "x"})", "user.birthYear must be numeric."},
      {R"({"id": "u", "birthYear": null})", "user.birthYear must be numeric."},
      {R"({"id": "u", "birthYear": 1970, "birthMonth": "3", "name": 5})",
       "user.birthMonth must be numeric when provided."},
      {R"({"id": "u", "birthYear": 1970, "name": 5})", "Expected string value, got 5."},
      {R"({"id": "u", "birthYear": 1970, "name": false})", "Expected string value, got false."},
      // Beyond the 64-bit range a year or month cannot be held, let alone have 59 years added.
      {R"({"id": "u", "birthYear": 1e300})",
       R"(Expected a whole number within the 64-bit range for "user.birthYear", got 1e+300)"},
      {R"({"id": "u", "birthYear": 1970, "birthMonth": -1e19})",
       R"(Expected a whole number within the 64-bit range for "user.birthMonth", got -10000000000000000000.0)"},
  };
  for (const auto& c : cases) {
    try {
      UserProfile::fromJson(Json::parse(c.json));
      ADD_FAILURE() << "no error for " << c.json;
    } catch (const FormatError& error) {
      EXPECT_STREQ(error.what(), c.message) << c.json;
    }
  }
}

}  // namespace
}  // namespace kestrova::engine
