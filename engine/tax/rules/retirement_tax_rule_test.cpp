/*
 * Covers the limit for an age, the JSON form with its error messages, and the life of lazy limits.
 * The lazy tests count calls to the producer to show when it runs, that copies share its result
 * and that a failure is retried. The last test fixes when limits may be changed in place. Expected
 * amounts are compared exactly, as the sums here are whole numbers.
 */
#include "engine/tax/rules/retirement_tax_rule.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

using testing::StrEq;
using testing::ThrowsMessage;

RetirementContributionLimit limitFrom(const char* json) {
  return RetirementContributionLimit::fromJson(Json::parse(json));
}

TEST(RetirementTaxRuleTest, LimitForAgeWithoutCatchUpRules) {
  // No `catch_up_age` is given, so the default of 50 has to apply: 49 gets the base limit and 50
  // gets 7,000 + 1,000.
  const RetirementContributionLimit limit = limitFrom(R"({"limit": 7000, "catch_up": 1000})");
  EXPECT_EQ(limit.catchUpAge, 50);
  EXPECT_EQ(limit.limitForAge(std::nullopt), 7000);
  EXPECT_EQ(limit.limitForAge(49), 7000);
  EXPECT_EQ(limit.limitForAge(50), 8000);
  // Had the default age stayed, 54 would get 8,000; the given age of 55.9 replaces it.
  EXPECT_EQ(limitFrom(R"({"limit": 7000, "catch_up": 1000, "catch_up_age": 55.9})").limitForAge(54), 7000);
}

// 23,000 with a catch-up of 7,500 from age 50: Notice 2023-75 (2024); 11,250 for ages 60 to 63:
// Notice 2024-80 (2025).
TEST(RetirementTaxRuleTest, FirstMatchingCatchUpRuleWinsAndCatchUpIsIgnored) {
  // The open band from 50 comes first and covers the later one, so ages 61 and 70 both get 23,000
  // + 7,500 = 30,500. The catch-up of 999 must not show in any result.
  const RetirementContributionLimit limit = limitFrom(R"({
    "limit": 23000, "catch_up": 999,
    "catch_up_rules": [{"min_age": 50, "additional_limit": 7500},
                       {"min_age": 60, "max_age": 63, "additional_limit": 11250}]})");
  // With the narrow band alone, both its ends count: 60 and 63 get 23,000 + 11,250 = 34,250, while
  // 59 and 64 get the base limit and not the 999.
  const RetirementContributionLimit bandOnly = limitFrom(R"({
    "limit": 23000, "catch_up": 999,
    "catch_up_rules": [{"min_age": 60, "max_age": 63, "additional_limit": 11250}]})");
  struct Case {
    // Points at one of the two limits above, which outlive the table.
    const RetirementContributionLimit* limit;
    std::optional<int64_t> age;
    double expected;
  };
  const Case cases[] = {
      {&limit, 49, 23000},    {&limit, 50, 30500},           {&limit, 61, 30500},
      {&limit, 70, 30500},    {&limit, std::nullopt, 23000}, {&bandOnly, 59, 23000},
      {&bandOnly, 60, 34250}, {&bandOnly, 63, 34250},        {&bandOnly, 64, 23000},
  };
  for (const auto& c : cases) {
    // The -1 only labels the case without an age in a failure message.
    EXPECT_EQ(c.limit->limitForAge(c.age), c.expected) << (c.age ? *c.age : -1);
  }
}

TEST(RetirementTaxRuleTest, MaxAgeThatIsNotANumberMeansNoUpperAge) {
  // The upper age is text, so it is ignored instead of refused, and the band stays open: age 90
  // gets 100 + 20.
  const RetirementContributionLimit limit = limitFrom(R"({
    "limit": 100, "catch_up_rules": [{"min_age": 60, "max_age": "63", "additional_limit": 20}]})");
  EXPECT_FALSE(limit.catchUpRules[0].maxAge);
  EXPECT_EQ(limit.limitForAge(90), 120);
}

TEST(RetirementTaxRuleTest, WritesTheCanonicalFormAndReadsItBack) {
  // The first limit has both catch-up forms, and the written form keeps only the rules. The second
  // has neither, so its defaults are written out in full. The minimum age of 50.7 comes back as
  // 50.
  const Json file = Json::parse(R"({
    "traditional_401k": {"limit": 23000, "catch_up": 7500,
      "catch_up_rules": [{"min_age": 50.7, "additional_limit": 7500},
                         {"max_age": 63, "min_age": 60, "additional_limit": 11250}]},
    "traditional_ira": {"limit": 7000}
  })");
  const Json written = RetirementTaxRule::fromJson(file).toJson();
  EXPECT_EQ(written.dump(), Json::parse(R"({
    "traditional_401k": {"limit": 23000.0,
      "catch_up_rules": [{"min_age": 50, "additional_limit": 7500.0},
                         {"min_age": 60, "max_age": 63, "additional_limit": 11250.0}]},
    "traditional_ira": {"limit": 7000.0, "catch_up": 0.0, "catch_up_age": 50}
  })")
                                .dump());
  EXPECT_EQ(written.dump(), RetirementTaxRule::fromJson(written).toJson().dump());
  // An account kind without a limit is left out, not written as null, so an empty object stays
  // empty.
  EXPECT_EQ(RetirementTaxRule::fromJson(Json::object()).toJson(), Json::object());
}

TEST(RetirementTaxRuleTest, RejectsMalformedLimits) {
  struct Case {
    const char* json;
    const char* message;
  };
  // The order of checks shows in some of these cases: a rule with an upper age of 40 below its
  // minimum of 60 is reported for its missing `additional_limit`, which is read first. An upper
  // age of 59 is refused only once the other numbers are good. A bad second rule is named by index
  // 1.
  const Case cases[] = {
      {R"({"traditional_ira": []})", "Expected map for traditional_ira but got list"},
      {R"({"traditional_ira": {"catch_up": 1000}})", "retirement.limit must be numeric"},
      {R"({"traditional_ira": {"limit": 7000, "catch_up": "1000"}})", "retirement.catch_up must be numeric"},
      {R"({"traditional_ira": {"limit": 7000, "catch_up_age": "50"}})", "retirement.catch_up_age must be numeric"},
      {R"({"traditional_401k": {"limit": 1, "catch_up_rules": {}}})", "catch_up_rules must be a list"},
      {R"({"traditional_401k": {"limit": 1, "catch_up_rules": [{"min_age": 50, "additional_limit": 1}, 7]}})",
       "Expected map for catch_up_rules[1] but got int"},
      {R"({"traditional_401k": {"limit": 1, "catch_up_rules": [{"max_age": 40}]}})",
       "catch_up_rules[0].min_age must be numeric"},
      {R"({"traditional_401k": {"limit": 1, "catch_up_rules": [{"min_age": 60, "max_age": 40}]}})",
       "catch_up_rules[0].additional_limit must be numeric"},
      {R"({"traditional_401k": {"limit": 1, "catch_up_rules": [{"min_age": 60, "max_age": 59, "additional_limit": 1}]}})",
       "catch_up_rules[0].max_age must be >= min_age"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const Json object = Json::parse(c.json);
    EXPECT_THAT([&] { RetirementTaxRule::fromJson(object); }, ThrowsMessage<FormatError>(StrEq(c.message)));
  }
  // Null counts as no rules, unlike the empty object above, which is refused.
  EXPECT_NO_THROW(
      RetirementTaxRule::fromJson(Json::parse(R"({"traditional_401k": {"limit": 1, "catch_up_rules": null}})")));
}

TEST(RetirementTaxRuleTest, LazyLimitsAreProducedOnceOnFirstUseAndSharedByCopies) {
  int calls = 0;
  const RetirementTaxRule rule = RetirementTaxRule::lazy([&calls] {
    ++calls;
    return RetirementTaxRule::Limits{std::nullopt, RetirementContributionLimit{.limit = 7210}};
  });
  // Copied before first use, so both rules hold the same unfilled source.
  const RetirementTaxRule copy = rule;
  // Neither building nor copying a lazy rule may run the producer.
  EXPECT_EQ(calls, 0);
  // Writing the copy is the first use. The reads through the original below must find the same
  // limits and leave the count at 1.
  EXPECT_EQ(copy.toJson(),
            Json::parse(R"({"traditional_ira": {"limit": 7210.0, "catch_up": 0.0, "catch_up_age": 50}})"));
  EXPECT_FALSE(rule.traditional401k());
  EXPECT_EQ(rule.traditionalIra()->limit, 7210);
  EXPECT_EQ(calls, 1);
}

TEST(RetirementTaxRuleTest, LazyLimitsAreRetriedAfterAFailureAndSafeAcrossThreads) {
  int calls = 0;
  const RetirementTaxRule rule = RetirementTaxRule::lazy([&calls] {
    // Only the first call fails, so a retry can be told from a kept failure.
    if (++calls == 1) throw std::runtime_error("first");
    return RetirementTaxRule::Limits{RetirementContributionLimit{.limit = 23500}, std::nullopt};
  });
  EXPECT_THROW(rule.traditional401k(), std::runtime_error);
  std::vector<std::thread> readers;
  // Sized before the threads start, so the vector does not move, and each thread writes its own
  // element without a lock.
  std::vector<double> seen(8);
  for (size_t i = 0; i < seen.size(); ++i) {
    readers.emplace_back([&rule, &seen, i] { seen[i] = rule.traditional401k()->limit; });
  }
  for (auto& reader : readers) reader.join();
  // One failed call and one that worked; the eight readers together add just one. The plain
  // counter needs no lock because the calls to the producer do not overlap.
  EXPECT_EQ(calls, 2);
  EXPECT_THAT(seen, testing::Each(23500.0));
}

// Only limits that are known and nobody else reads may be set anew in place: refilling a copy's
// shared limits or limits still to be worked out would change what other readers see.
TEST(RetirementTaxRuleTest, OnlyKnownLimitsOfOneRuleAloneAreRefillable) {
  // Declared first because the lazy producers below capture it by reference.
  const RetirementTaxRule::Limits limits{std::nullopt, RetirementContributionLimit{.limit = 7000}};
  RetirementTaxRule alone(limits);
  RetirementTaxRule shared(limits);
  // Copying a rule shares its source, whereas the two rules above were each built from the limits
  // and have their own.
  const RetirementTaxRule copy = shared;
  RetirementTaxRule pending = RetirementTaxRule::lazy([&limits] { return limits; });
  RetirementTaxRule workedOut = RetirementTaxRule::lazy([&limits] { return limits; });
  // This read runs the producer, so the rule then counts as one with known limits.
  EXPECT_EQ(workedOut.traditionalIra()->limit, 7000);
  struct Case {
    const char* name;
    RetirementTaxRule* rule;
    bool refillable;
  };
  for (const Case& c : {Case{"alone", &alone, true}, Case{"shared with a copy", &shared, false},
                        Case{"still to be worked out", &pending, false}, Case{"worked out", &workedOut, true}}) {
    EXPECT_EQ(c.rule->refillableLimits() != nullptr, c.refillable) << c.name;
  }
  // Changes the limits through the pointer, and the accessor must show the new value at once.
  alone.refillableLimits()->traditionalIra->limit = 7500;
  EXPECT_EQ(alone.traditionalIra()->limit, 7500);
  // Built from the same starting limits but on another source, so it keeps 7,000.
  EXPECT_EQ(copy.traditionalIra()->limit, 7000);
}

}  // namespace
}  // namespace kestrova::engine
