/*
 * Covers the two halves of the rule: what a good document becomes, and which message a bad one
 * gives. The failure cases also pin the order of the checks, since several of them break more than
 * one rule at once.
 */
#include "engine/tax/rules/payroll_tax_deduction_rule.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

using testing::ElementsAre;
using testing::StrEq;
using testing::ThrowsMessage;

TEST(PayrollTaxDeductionRuleTest, ComponentsAreDeduplicatedAndWrittenInSnakeCase) {
  // Both spellings of social security are given, and `enabled` is left out, so this one input
  // covers the alias, the removal of duplicates and the default.
  const PayrollTaxDeductionRule rule = PayrollTaxDeductionRule::fromJson(
      Json::parse(R"({"components": ["socialSecurity", "social_security", "medicare"], "cap_per_person": 5000})"));
  EXPECT_TRUE(rule.enabled);
  EXPECT_THAT(rule.components,
              ElementsAre(PayrollTaxContributionType::socialSecurity, PayrollTaxContributionType::medicare));
  EXPECT_EQ(rule.toJson().dump(),
            R"({"enabled":true,"components":["social_security","medicare"],"cap_per_person":5000.0})");

  // Uses values unlike the defaults and the usual order: disabled, medicare first, a cap of zero.
  // Sorting the components or refusing a zero cap would fail here.
  const Json canonical =
      Json::parse(R"({"enabled":false,"components":["medicare","social_security"],"cap_per_person":0.0})");
  EXPECT_EQ(PayrollTaxDeductionRule::fromJson(canonical).toJson().dump(), canonical.dump());
}

TEST(PayrollTaxDeductionRuleTest, FailuresInTheOrderEnabledCapComponents) {
  const struct {
    const char* json;
    const char* message;
  } cases[] = {
      {R"({"enabled": "yes", "cap_per_person": -1})", "payroll_tax_deduction.enabled must be a boolean"},
      {R"({"cap_per_person": -1})", "payroll_tax_deduction.cap_per_person must be non-negative numeric"},
      {R"({"components": ["bogus"]})", "payroll_tax_deduction.cap_per_person must be non-negative numeric"},
      {R"({"cap_per_person": 1, "components": []})", "payroll_tax_deduction.components must be a non-empty list"},
      {R"({"cap_per_person": 1, "components": "medicare"})",
       "payroll_tax_deduction.components must be a non-empty list"},
      {R"({"cap_per_person": 1, "components": ["medicare", 1]})",
       "payroll_tax_deduction.components entries must be strings"},
      {R"({"cap_per_person": 1, "components": ["Medicare"]})",
       "Unsupported payroll_tax_deduction component \"Medicare\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const Json object = Json::parse(c.json);
    EXPECT_THAT([&] { PayrollTaxDeductionRule::fromJson(object); }, ThrowsMessage<FormatError>(StrEq(c.message)));
  }
}

}  // namespace
}  // namespace kestrova::engine
