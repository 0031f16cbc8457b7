/*
 * Tests the taxable amount against worked figures, then the JSON round trip and the order in which
 * errors are reported. All three tests start from the same sample section or from JSON that is
 * broken on purpose. The sample lists two filing statuses only, which leaves head of household to
 * stand for a status without thresholds.
 */
#include "engine/tax/rules/social_security_taxability_rule.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

using testing::StrEq;
using testing::ThrowsMessage;

// Base amounts 25,000 and 32,000, and 34,000 and 44,000 above which up to 85 % is taxable: IRS
// Publication 915.
constexpr const char* taxabilityFile = R"({
  "tier1_thresholds_by_status": {"single": 25000, "married_joint": 32000},
  "tier2_thresholds_by_status": {"single": 34000, "married_joint": 44000},
  "tier1_inclusion_rate": 0.5, "tier2_inclusion_rate": 0.85
})";

TEST(SocialSecurityTaxabilityRuleTest, TaxableAmountFollowsTheTwoTiers) {
  const auto rule = SocialSecurityTaxabilityRule::fromJson(Json::parse(taxabilityFile));
  struct Case {
    TaxFilingStatus status;
    double benefits;
    double provisionalIncome;
    double expected;
  };
  // Income of exactly 34000 still takes the lower formula, as the rule compares with a strict
  // greater-than: 0.5 × 9000 = 4500. The upper formula would give the same there, so the amount
  // doesn't jump at the threshold. The 100000 case reaches the cap, because 4500 + 0.85 × 66000 is
  // far above 0.85 × 20000 = 17000.
  const Case cases[] = {
      {TaxFilingStatus::single, 20000, 20000, 0},                    // below the first threshold
      {TaxFilingStatus::single, 20000, 25000, 0},                    // at it
      {TaxFilingStatus::single, 0, 100000, 0},                       // no benefits
      {TaxFilingStatus::single, 20000, 30000, 2500},                 // half the excess
      {TaxFilingStatus::single, 20000, 34000, 4500},                 // at the second threshold
      {TaxFilingStatus::single, 5000, 33000, 2500},                  // half the benefits
      {TaxFilingStatus::single, 20000, 40000, 9600},                 // 4500 + 0.85 × 6000
      {TaxFilingStatus::single, 20000, 100000, 17000},               // 85% of the benefits
      {TaxFilingStatus::marriedFilingJointly, 30000, 50000, 11100},  // 6000 + 0.85 × 6000
      {TaxFilingStatus::headOfHousehold, 20000, 100000, 0},          // no thresholds
  };
  // EXPECT_DOUBLE_EQ allows for rounding, which matters because 0.85 has no exact binary form.
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(rule.taxableAmount(c.status, c.benefits, c.provisionalIncome), c.expected)
        << c.benefits << " " << c.provisionalIncome;
  }
  EXPECT_EQ(rule.tier1ThresholdFor(TaxFilingStatus::marriedFilingJointly), 32000);
  EXPECT_EQ(rule.tier2ThresholdFor(TaxFilingStatus::headOfHousehold), std::nullopt);
}

TEST(SocialSecurityTaxabilityRuleTest, WritesTheCanonicalFormAndReadsItBack) {
  const Json written = SocialSecurityTaxabilityRule::fromJson(Json::parse(taxabilityFile)).toJson();
  // Amounts given as whole numbers come out as doubles, and "married_joint" comes out as
  // "married_filing_jointly".
  EXPECT_EQ(written.dump(), Json::parse(R"({
    "tier1_thresholds_by_status": {"single": 25000.0, "married_filing_jointly": 32000.0},
    "tier2_thresholds_by_status": {"single": 34000.0, "married_filing_jointly": 44000.0},
    "tier1_inclusion_rate": 0.5, "tier2_inclusion_rate": 0.85
  })")
                                .dump());
  EXPECT_EQ(written.dump(), SocialSecurityTaxabilityRule::fromJson(written).toJson().dump());
}

TEST(SocialSecurityTaxabilityRuleTest, RatesAreCheckedBeforeTheThresholds) {
  // One input lacks the second rate, the other has the first rate as text. Neither has any
  // thresholds, so getting the rate message shows that the rates are checked first.
  for (const char* json :
       {R"({"tier1_inclusion_rate": 0.5})", R"({"tier1_inclusion_rate": "0.5", "tier2_inclusion_rate": 0.85})"}) {
    EXPECT_THAT([&] { SocialSecurityTaxabilityRule::fromJson(Json::parse(json)); },
                ThrowsMessage<FormatError>(StrEq("social_security_taxability inclusion rates must be numeric")));
  }
  Json object = Json::parse(taxabilityFile);
  // The rates and the first map are still valid, so reading gets as far as the second map; a
  // missing map is reported like one of the wrong type.
  object.erase("tier2_thresholds_by_status");
  EXPECT_THAT([&] { SocialSecurityTaxabilityRule::fromJson(object); },
              ThrowsMessage<FormatError>(StrEq("social_security_taxability.tier2_thresholds_by_status must be a map")));
}

}  // namespace
}  // namespace kestrova::engine
