/*
 * Covers the `rmd` rule: both lookups, the round trip through JSON and the exact messages for
 * malformed input. Categories are read alone where only the brackets matter, and through the whole
 * rule where the order of checks or the full error path matters. The lookups are also tried on
 * default-built rules, which reading could not produce.
 */
#include "engine/tax/rules/required_minimum_distribution_rule.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

using testing::StrEq;
using testing::ThrowsMessage;

// Wraps one category in an object whose divisors are valid, so that a failure can come only from
// the category.
Json rmdWithCategory(const char* category) {
  Json object = Json::parse(R"({"uniform_lifetime_divisors": {"72": 27.4}})");
  object["categories"]["ira"] = Json::parse(category);
  return object;
}

TEST(RequiredMinimumDistributionRuleTest, StartAgeDoesNotDependOnTheFileOrder) {
  // The same two brackets in both orders; the reader's sort has to make them equal.
  for (const char* brackets :
       {R"([{"born_on_or_after": 1951, "start_age": 73}, {"born_on_or_after": 1960, "start_age": 75}])",
        R"([{"born_on_or_after": 1960, "start_age": 75}, {"born_on_or_after": 1951, "start_age": 73}])"}) {
    SCOPED_TRACE(brackets);
    const Json category = Json::parse(std::string(R"({"start_age_brackets": )") + brackets + "}");
    const auto rule = RequiredMinimumDistributionCategoryRule::fromJson(category, "rmd.categories.ira");
    EXPECT_EQ(rule.startAgeForBirthYear(1951), 73);
    // The year before the 1960 bracket still belongs to the 1951 one.
    EXPECT_EQ(rule.startAgeForBirthYear(1959), 73);
    EXPECT_EQ(rule.startAgeForBirthYear(1960), 75);
    EXPECT_EQ(rule.startAgeForBirthYear(1990), 75);
    // Born before both brackets, so the earliest one's age applies.
    EXPECT_EQ(rule.startAgeForBirthYear(1940), 73);
    EXPECT_EQ(rule.toJson(), Json::parse(R"({"start_age_brackets": [{"born_on_or_after": 1960, "start_age": 75},
                                                                   {"born_on_or_after": 1951, "start_age": 73}]})"));
  }
  // A rule that was not read from JSON may have no brackets, and then there is no age to give.
  EXPECT_EQ(RequiredMinimumDistributionCategoryRule{}.startAgeForBirthYear(1960), std::nullopt);
}

TEST(RequiredMinimumDistributionRuleTest, DivisorPastTheTableUsesItsHighestAge) {
  RequiredMinimumDistributionRule rule;
  // Ages go in from highest to lowest, so taking the last entry as the highest would fail. Age 100
  // is left out to make a gap. The divisor grows by 0.5 for each year below 120: age 72 gets 2.0 +
  // 48 * 0.5 = 26.0.
  for (int64_t age = 120; age >= 72; --age) {
    if (age != 100) rule.uniformLifetimeDivisors.insertOrAssign(age, 2.0 + static_cast<double>(120 - age) * 0.5);
  }
  EXPECT_EQ(rule.uniformLifetimeDivisorForAge(72), 26.0);
  EXPECT_EQ(rule.uniformLifetimeDivisorForAge(120), 2.0);
  // Above the table, the divisor of age 120 is used.
  EXPECT_EQ(rule.uniformLifetimeDivisorForAge(125), 2.0);
  EXPECT_EQ(rule.uniformLifetimeDivisorForAge(70), std::nullopt);
  // The gap at 100 gives none, although both neighbours have a divisor.
  EXPECT_EQ(rule.uniformLifetimeDivisorForAge(100), std::nullopt);
  EXPECT_EQ(RequiredMinimumDistributionRule{}.uniformLifetimeDivisorForAge(80), std::nullopt);
}

TEST(RequiredMinimumDistributionRuleTest, WritesTheCanonicalFormAndReadsItBack) {
  // The input differs from the canonical form in three ways: a birth year with a fraction,
  // brackets from earliest to latest, and a divisor of 120 written as an integer. The divisors are
  // deliberately not in age order, and writing does not sort them by age.
  const Json file = Json::parse(R"({
    "categories": {
      "ira": {"start_age_brackets": [{"born_on_or_after": 1951.9, "start_age": 73}, {"born_on_or_after": 1960, "start_age": 75}]},
      "inherited": {"start_age_brackets": [{"born_on_or_after": 0, "start_age": 72}]}
    },
    "uniform_lifetime_divisors": {"73": 26.5, "72": 27.4, "120": 2}
  })");
  const Json written = RequiredMinimumDistributionRule::fromJson(file).toJson();
  EXPECT_EQ(written.dump(), Json::parse(R"({
    "categories": {
      "ira": {"start_age_brackets": [{"born_on_or_after": 1960, "start_age": 75}, {"born_on_or_after": 1951, "start_age": 73}]},
      "inherited": {"start_age_brackets": [{"born_on_or_after": 0, "start_age": 72}]}
    },
    "uniform_lifetime_divisors": {"73": 26.5, "72": 27.4, "120": 2.0}
  })")
                                .dump());
  // The brackets are already sorted and the numbers whole or decimal as required, so a second pass
  // must give the same text.
  EXPECT_EQ(written.dump(), RequiredMinimumDistributionRule::fromJson(written).toJson().dump());
}

TEST(RequiredMinimumDistributionRuleTest, RejectsMalformedRules) {
  struct Case {
    Json object;
    const char* message;
  };
  // Each case breaks one thing. A missing map is reported as null, and a list in place of a map as
  // a list. The case with 5 as its second element expects index 1, which shows that positions
  // count from 0 and that a good first bracket does not hide a bad later one. A start age given as
  // the text "73" is refused, not converted.
  const Case cases[] = {
      {Json::parse(R"({"uniform_lifetime_divisors": {"72": 27.4}})"), "Expected map for rmd.categories but got null"},
      {Json::parse(R"({"categories": {}, "uniform_lifetime_divisors": {"72": 27.4}})"),
       "rmd.categories has no entries"},
      {Json::parse(R"({"categories": {"ira": []}})"), "Expected map for rmd.categories.ira but got list"},
      {rmdWithCategory(R"({})"), "rmd.categories.ira.start_age_brackets must be a non-empty array"},
      {rmdWithCategory(R"({"start_age_brackets": []})"),
       "rmd.categories.ira.start_age_brackets must be a non-empty array"},
      {rmdWithCategory(R"({"start_age_brackets": [{"born_on_or_after": 1951, "start_age": 73}, 5]})"),
       "rmd.categories.ira.start_age_brackets[1] must be an object"},
      {rmdWithCategory(R"({"start_age_brackets": [{"start_age": 73}]})"),
       "rmd.categories.ira.start_age_brackets[0].born_on_or_after must be numeric"},
      {rmdWithCategory(R"({"start_age_brackets": [{"born_on_or_after": 1951, "start_age": "73"}]})"),
       "rmd.categories.ira.start_age_brackets[0].start_age must be numeric"},
      {Json::parse(R"({"categories": {"ira": {"start_age_brackets": [{"born_on_or_after": 1951, "start_age": 73}]}},
                       "uniform_lifetime_divisors": {}})"),
       "rmd.uniform_lifetime_divisors has no entries"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.object.dump());
    EXPECT_THAT([&] { RequiredMinimumDistributionRule::fromJson(c.object); },
                ThrowsMessage<FormatError>(StrEq(c.message)));
  }
}

}  // namespace
}  // namespace kestrova::engine
