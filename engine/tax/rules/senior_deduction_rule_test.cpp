/*
 * Checks the senior deduction rule through its JSON form: defaults, normalised output, year bounds
 * and error texts. Output is compared as dumped text, which makes key order and the difference
 * between 0 and 0.0 count, where comparing JSON values would treat the two numbers as equal. The
 * year tests go through the full rule reader and not through the range alone.
 */
#include "engine/tax/rules/senior_deduction_rule.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

using testing::StrEq;
using testing::ThrowsMessage;

// Supplies a thresholds map because the reader insists on one, then adds the year range under
// test. `years` is JSON text, so "null" can be passed as well as an object.
SeniorDeductionRule ruleWithYears(const char* years) {
  Json object = Json::parse(R"({"phaseout_thresholds_by_status": {"single": 75000}})");
  object["applicable_tax_years"] = Json::parse(years);
  return SeniorDeductionRule::fromJson(object);
}

TEST(SeniorDeductionRuleTest, DefaultsAreWrittenExceptAnOpenYearRange) {
  // The short key "hoh" is accepted on reading but comes out as "head_of_household".
  const SeniorDeductionRule rule =
      SeniorDeductionRule::fromJson(Json::parse(R"({"phaseout_thresholds_by_status": {"hoh": 75000}})"));
  EXPECT_EQ(rule.toJson().dump(), Json::parse(R"({"amount_per_eligible_person": 0.0, "minimum_age": 65,
    "phaseout_rate": 0.0, "phaseout_thresholds_by_status": {"head_of_household": 75000.0}})")
                                      .dump());
  EXPECT_EQ(rule.phaseoutThresholdFor(TaxFilingStatus::headOfHousehold), 75000);
  EXPECT_EQ(rule.phaseoutThresholdFor(TaxFilingStatus::single), std::nullopt);
  // With neither bound set, even a year as remote as 1900 is inside.
  EXPECT_TRUE(rule.applicableTaxYears.contains(1900));
}

TEST(SeniorDeductionRuleTest, WritesTheCanonicalFormAndReadsItBack) {
  // The input differs from the written form on purpose: keys in another order, the alias
  // "married_joint", whole-number amounts, 2025.0 as a year and 65.5 as an age. The expected text
  // below shows each of them normalised.
  const Json file = Json::parse(R"({
    "applicable_tax_years": {"last": 2028, "first": 2025.0},
    "phaseout_thresholds_by_status": {"single": 75000, "married_joint": 150000},
    "phaseout_rate": 0.06, "minimum_age": 65.5, "amount_per_eligible_person": 6000
  })");
  const Json written = SeniorDeductionRule::fromJson(file).toJson();
  EXPECT_EQ(written.dump(), Json::parse(R"({"amount_per_eligible_person": 6000.0, "minimum_age": 65,
    "phaseout_rate": 0.06, "phaseout_thresholds_by_status": {"single": 75000.0, "married_filing_jointly": 150000.0},
    "applicable_tax_years": {"first": 2025, "last": 2028}})")
                                .dump());
  // Writing must be stable: reading the canonical form and writing it again may not change a
  // character.
  EXPECT_EQ(written.dump(), SeniorDeductionRule::fromJson(written).toJson().dump());
  // A range with one bound writes that bound alone, with no null for the open end.
  EXPECT_EQ(ruleWithYears(R"({"last": 2028})").toJson()["applicable_tax_years"], Json::parse(R"({"last": 2028})"));
}

TEST(SeniorDeductionRuleTest, YearRangeHoldsYearsBetweenItsBounds) {
  struct Case {
    const char* years;
    int64_t year;
    bool contained;
  };
  // Covers the years on each bound and just outside them, a null bound, a missing bound, a null
  // range and a range of one year.
  const Case cases[] = {
      {R"({"first": 2025, "last": 2028})", 2024, false},
      {R"({"first": 2025, "last": 2028})", 2025, true},
      {R"({"first": 2025, "last": 2028})", 2028, true},
      {R"({"first": 2025, "last": 2028})", 2029, false},
      {R"({"first": 2025, "last": null})", 2100, true},
      {R"({"last": 2028})", 1990, true},
      {R"(null)", 2200, true},
      {R"({"first": 2025, "last": 2025})", 2025, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ruleWithYears(c.years).applicableTaxYears.contains(c.year), c.contained) << c.years << " " << c.year;
  }
}

TEST(SeniorDeductionRuleTest, RejectsMalformedValues) {
  struct Case {
    const char* key;
    const char* value;
    const char* message;
  };
  // Texts are matched in full, so rewording an error in the reader or its shared helpers breaks
  // these cases. The first three come from the year range code, the others from the helpers that
  // read maps and numbers.
  const Case cases[] = {
      {"applicable_tax_years", R"({"first": 2025.5})",
       "senior_deduction.applicable_tax_years.first must be a whole year"},
      {"applicable_tax_years", R"({"last": "2028"})",
       "senior_deduction.applicable_tax_years.last must be a whole year"},
      {"applicable_tax_years", R"({"first": 2026, "last": 2025})",
       "senior_deduction.applicable_tax_years.last must not precede senior_deduction.applicable_tax_years.first"},
      {"applicable_tax_years", R"(2025)", "Expected map for senior_deduction.applicable_tax_years but got int"},
      {"amount_per_eligible_person", R"(-1)",
       "senior_deduction.amount_per_eligible_person must be non-negative but was -1.0"},
      {"phaseout_rate", R"("6%")", "Expected number for senior_deduction.phaseout_rate but got String"},
      {"minimum_age", R"("65")", "senior_deduction.minimum_age must be numeric"},
      {"phaseout_thresholds_by_status", R"([])", "senior_deduction.phaseout_thresholds_by_status must be a map"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    Json object = Json::parse(R"({"phaseout_thresholds_by_status": {"single": 75000}})");
    // Starting from a valid object leaves the replaced or added key as the only fault; the last
    // case overwrites the valid thresholds map itself.
    object[c.key] = Json::parse(c.value);
    EXPECT_THAT([&] { SeniorDeductionRule::fromJson(object); }, ThrowsMessage<FormatError>(StrEq(c.message)));
  }
}

}  // namespace
}  // namespace kestrova::engine
