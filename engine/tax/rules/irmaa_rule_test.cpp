/*
 * Checks the Medicare surcharge rule from bracket lookup through reading and writing to the
 * messages for malformed packs. Lookup tests build their rule from bracket text alone through
 * ruleWithBrackets, while the others give the whole object because the two counts matter there.
 * Expected amounts are small distinct numbers, so a result shows which bracket was chosen.
 */
#include "engine/tax/rules/irmaa_rule.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

using testing::StrEq;
using testing::ThrowsMessage;

// Fills in valid counts so that a test has to state just its brackets.
IrmaaRule ruleWithBrackets(const char* bracketsByStatus) {
  Json object = Json::parse(R"({"lookback_years": 2, "eligibility_age": 65})");
  object["brackets_by_status"] = Json::parse(bracketsByStatus);
  return IrmaaRule::fromJson(object);
}

TEST(IrmaaRuleTest, BracketForTakesTheFirstBracketHoldingTheIncome) {
  // The three lists differ in how they end: single has an open top bracket, joint filers stop at a
  // limit of 200, and head of household is empty.
  const IrmaaRule rule = ruleWithBrackets(R"({
    "single": [{"magi_up_to": 100, "part_b_annual": 1, "part_d_annual": 10},
               {"magi_up_to": 200, "part_b_annual": 2, "part_d_annual": 20},
               {"part_b_annual": 3, "part_d_annual": 30}],
    "married_joint": [{"magi_up_to": 100, "part_b_annual": 1, "part_d_annual": 10},
                      {"magi_up_to": 200, "part_b_annual": 2, "part_d_annual": 20}],
    "hoh": []})");
  struct Case {
    TaxFilingStatus status;
    double magi;
    std::optional<double> partB;
  };
  // An income of 100 sits on the first limit and stays there, 100.01 moves to the second bracket,
  // and 500 lies above both limits.
  const Case cases[] = {
      {TaxFilingStatus::single, 0, 1},
      {TaxFilingStatus::single, 100, 1},
      {TaxFilingStatus::single, 100.01, 2},
      {TaxFilingStatus::single, 500, 3},
      {TaxFilingStatus::marriedFilingJointly, 500, 2},  // no open top: the last bracket
      {TaxFilingStatus::headOfHousehold, 50, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto bracket = rule.bracketFor(c.status, c.magi);
    // Reduces the bracket to its Part B amount, keeping none as none, so that one comparison
    // serves found and missing brackets.
    EXPECT_EQ(bracket ? std::optional(bracket->partBAnnual) : std::nullopt, c.partB) << c.magi;
  }
  EXPECT_EQ(rule.bracketFor(TaxFilingStatus::single, 500)->partDAnnual, 30);
}

TEST(IrmaaRuleTest, UnknownStatusKeysAreSkippedWithoutLookingAtTheirValues) {
  // The value 5 is not a list and would raise an error if it were read, so a successful load
  // proves the skip.
  const IrmaaRule rule = ruleWithBrackets(R"({"widow": 5})");
  EXPECT_TRUE(rule.bracketsByStatus.empty());
  EXPECT_EQ(rule.bracketFor(TaxFilingStatus::single, 0), std::nullopt);
  // With no statuses the key is still written, holding an empty object.
  EXPECT_EQ(ruleWithBrackets("{}").toJson()["brackets_by_status"], Json::object());
}

TEST(IrmaaRuleTest, WritesTheCanonicalFormAndReadsItBack) {
  // Departs from the written form on purpose: a fractional lookback that is cut to 2, short status
  // names, bracket keys in another order and an unknown status that must disappear. The empty list
  // for head of household has to survive.
  const Json file = Json::parse(R"({"lookback_years": 2.5, "eligibility_age": 65, "brackets_by_status": {
    "married_joint": [{"part_d_annual": 0, "part_b_annual": 0, "magi_up_to": 212000}, {"part_b_annual": 5000, "part_d_annual": 1000}],
    "hoh": [], "widow": "ignored"}})");
  const Json written = IrmaaRule::fromJson(file).toJson();
  EXPECT_EQ(written.dump(), Json::parse(R"({"lookback_years": 2, "eligibility_age": 65, "brackets_by_status": {
    "married_filing_jointly": [{"magi_up_to": 212000.0, "part_b_annual": 0.0, "part_d_annual": 0.0},
                               {"part_b_annual": 5000.0, "part_d_annual": 1000.0}],
    "head_of_household": []}})")
                                .dump());
  EXPECT_EQ(written.dump(), IrmaaRule::fromJson(written).toJson().dump());
}

TEST(IrmaaRuleTest, RejectsMalformedRules) {
  struct Case {
    const char* json;
    const char* message;
  };
  // The first case has two faults, a missing age and a non-map under brackets_by_status. The
  // message about the counts must win, because they are read before the brackets.
  const Case cases[] = {
      {R"({"lookback_years": 2, "brackets_by_status": 1})",
       "irmaa.lookback_years and irmaa.eligibility_age must be numeric"},
      {R"({"lookback_years": "2", "eligibility_age": 65})",
       "irmaa.lookback_years and irmaa.eligibility_age must be numeric"},
      {R"({"lookback_years": 2, "eligibility_age": 65})", "Expected map for irmaa.brackets_by_status but got null"},
      {R"({"lookback_years": 2, "eligibility_age": 65, "brackets_by_status": {"hoh": {}}})",
       "irmaa.brackets_by_status.hoh must be an array"},
      {R"({"lookback_years": 2, "eligibility_age": 65, "brackets_by_status": {"single": [7]}})",
       "Expected map for irmaa.brackets_by_status.single[] but got int"},
      {R"({"lookback_years": 2, "eligibility_age": 65, "brackets_by_status": {"single": [
         {"magi_up_to": "100", "part_b_annual": 1, "part_d_annual": 1}]}})",
       "irmaa bracket magi_up_to must be numeric"},
      {R"({"lookback_years": 2, "eligibility_age": 65, "brackets_by_status": {"single": [{"part_b_annual": 1}]}})",
       "irmaa bracket part_b_annual/part_d_annual must be numeric"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    // Parsed outside the lambda, so that an exception from the rule's own reader is what the
    // matcher sees.
    const Json object = Json::parse(c.json);
    EXPECT_THAT([&] { IrmaaRule::fromJson(object); }, ThrowsMessage<FormatError>(StrEq(c.message)));
  }
}

}  // namespace
}  // namespace kestrova::engine
