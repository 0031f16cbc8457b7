/*
 * Contrasts the strict and the lenient side of the payroll rule. Rates, the wage base and the
 * component objects must be well formed or reading throws, while unusable thresholds vanish
 * silently. The round-trip tests check that the written form uses canonical status names and reads
 * back unchanged.
 */
#include "engine/tax/rules/payroll_tax_rule.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

using testing::StrEq;
using testing::ThrowsMessage;

TEST(PayrollTaxRuleTest, WritesTheCanonicalFormAndReadsItBack) {
  const Json file = Json::parse(R"({
    "social_security": {"rate": 0.062, "wage_base": 168600},
    "medicare": {"rate": 0.0145, "additional_rate": 0.009,
                 "thresholds_by_status": {"married_joint": 250000, "single": 200000}}
  })");
  const Json written = PayrollTaxRule::fromJson(file).toJson();
  // Compares by value, for which 168600 and 168600.0 are equal and key order may not matter; the
  // dump comparison below is the one that works on exact text.
  EXPECT_EQ(written, Json::parse(R"({
    "social_security": {"rate": 0.062, "wage_base": 168600.0},
    "medicare": {"rate": 0.0145, "additional_rate": 0.009,
                 "thresholds_by_status": {"married_filing_jointly": 250000.0, "single": 200000.0}}
  })"));
  EXPECT_EQ(written.dump(), PayrollTaxRule::fromJson(written).toJson().dump());
}

TEST(PayrollTaxRuleTest, ComponentsAreOptional) {
  const PayrollTaxRule rule = PayrollTaxRule::fromJson(Json::parse(R"({"medicare": {"rate": 0.0145}})"));
  EXPECT_FALSE(rule.socialSecurity);
  ASSERT_TRUE(rule.medicare);
  EXPECT_FALSE(rule.medicare->wageBase);
  EXPECT_FALSE(rule.medicare->additionalRate);
  // Absent parts must not come back as nulls or empty objects, so the output equals the short
  // input.
  EXPECT_EQ(rule.toJson(), Json::parse(R"({"medicare": {"rate": 0.0145}})"));
}

TEST(PayrollTaxRuleTest, ThresholdsAreReadLeniently) {
  struct Case {
    const char* thresholds;
    TaxStatusAmountMap expected;
  };
  // In the last case each entry fails or passes for its own reason: "x" and null are not numbers,
  // `widow` has a usable amount but is no known status, and `hoh` is a short key for head of
  // household, the one entry kept.
  const Case cases[] = {
      {R"([1, 2])", {}},
      {R"("single")", {}},
      {R"({"single": "x"})", {}},
      {R"({"single": "x", "widow": 5, "hoh": 200000, "married_filing_jointly": null})",
       {{TaxFilingStatus::headOfHousehold, 200000}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.thresholds);
    // The rate is valid throughout, so the thresholds alone decide the outcome, and a throw would
    // fail the test.
    Json object = Json::parse(R"({"rate": 0.0145})");
    object["thresholds_by_status"] = Json::parse(c.thresholds);
    EXPECT_EQ(PayrollTaxComponentRule::fromJson(object).thresholdsByStatus, c.expected);
  }
}

TEST(PayrollTaxRuleTest, RejectsBadNumbersAndComponents) {
  struct Case {
    const char* json;
    const char* message;
  };
  // An empty component is present and so needs a rate, unlike a missing one. Numbers in quotes are
  // not converted, and `true` does not pass as a number.
  const Case cases[] = {
      {R"({"medicare": {}})", "payroll.rate must be numeric"},
      {R"({"medicare": {"rate": "0.0145"}})", "payroll.rate must be numeric"},
      {R"({"medicare": {"rate": 0.0145, "wage_base": "none"}})", "payroll.wage_base must be numeric"},
      {R"({"medicare": {"rate": 0.0145, "additional_rate": true}})", "payroll.additional_rate must be numeric"},
      {R"({"social_security": 0.062})", "Expected map for social_security but got double"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const Json object = Json::parse(c.json);
    EXPECT_THAT([&] { PayrollTaxRule::fromJson(object); }, ThrowsMessage<FormatError>(StrEq(c.message)));
  }
}

}  // namespace
}  // namespace kestrova::engine
