/*
 * Checks that the alternative minimum tax rule reads a pack, writes a stable form, finds amounts
 * by status and refuses malformed input. The tests start from one small JSON text and parse it
 * afresh, changing their own copy where a variation is needed. Failures are matched on exception
 * type and full message, so rewording an error means updating the expected text here.
 */
#include "engine/tax/rules/alternative_minimum_tax_rule.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

using testing::StrEq;
using testing::ThrowsMessage;

// The gaps matter: there is no phaseout rate, so the default applies, and joint filers have an
// exemption but no threshold, which the lookup test relies on.
constexpr const char* amtFile = R"({
  "exemption_amounts_by_status": {"single": 85700, "married_joint": 133300},
  "exemption_phaseout_thresholds_by_status": {"single": 609350},
  "income_brackets": [{"rate": 0.26, "up_to": 232600}, {"rate": 0.28}]
})";

TEST(AlternativeMinimumTaxRuleTest, DefaultRateIsNotWrittenAndTheFormReadsBack) {
  const AlternativeMinimumTaxRule rule = AlternativeMinimumTaxRule::fromJson(Json::parse(amtFile));
  EXPECT_EQ(rule.exemptionPhaseoutRate, 0.25);
  const Json written = rule.toJson();
  // Dumps are compared, so the written text itself counts: 85700 must come out as 85700.0 and
  // married_joint as married_filing_jointly.
  EXPECT_EQ(written.dump(), Json::parse(R"({
    "exemption_amounts_by_status": {"single": 85700.0, "married_filing_jointly": 133300.0},
    "exemption_phaseout_thresholds_by_status": {"single": 609350.0},
    "income_brackets": [{"up_to": 232600.0, "rate": 0.26}, {"rate": 0.28}]
  })")
                                .dump());
  // Reading the written form and writing it again must change nothing.
  EXPECT_EQ(written.dump(), AlternativeMinimumTaxRule::fromJson(written).toJson().dump());

  // A rate other than the default has to be written, and an empty bracket list is accepted and
  // kept as an empty list.
  Json otherRate = Json::parse(amtFile);
  otherRate["exemption_phaseout_rate"] = 0.5;
  otherRate["income_brackets"] = Json::array();
  const Json writtenOther = AlternativeMinimumTaxRule::fromJson(otherRate).toJson();
  EXPECT_EQ(writtenOther["exemption_phaseout_rate"], 0.5);
  EXPECT_EQ(writtenOther["income_brackets"], Json::array());
}

TEST(AlternativeMinimumTaxRuleTest, LooksUpAmountsByStatusAndFailsForMissingOnes) {
  const AlternativeMinimumTaxRule rule = AlternativeMinimumTaxRule::fromJson(Json::parse(amtFile));
  EXPECT_EQ(rule.exemptionAmountFor(TaxFilingStatus::marriedFilingJointly), 133300);
  EXPECT_EQ(rule.exemptionPhaseoutThresholdFor(TaxFilingStatus::single), 609350);
  EXPECT_THAT([&] { rule.exemptionAmountFor(TaxFilingStatus::headOfHousehold); },
              ThrowsMessage<StateError>(StrEq("No AMT exemption amount for head_of_household")));
  EXPECT_THAT([&] { rule.exemptionPhaseoutThresholdFor(TaxFilingStatus::marriedFilingJointly); },
              ThrowsMessage<StateError>(StrEq("No AMT exemption phaseout threshold for married_filing_jointly")));
}

TEST(AlternativeMinimumTaxRuleTest, RejectsMissingPieces) {
  struct Case {
    const char* removed;
    Json replacement;
    const char* message;
  };
  // A null replacement means the key is simply left out. The other two cases put in a map without
  // any known status and a number given as text.
  const Case cases[] = {
      {"exemption_amounts_by_status", nullptr, "amt.exemption_amounts_by_status must be a map"},
      {"exemption_phaseout_thresholds_by_status", Json::object({{"widow", 1}}),
       "amt.exemption_phaseout_thresholds_by_status has no supported filing statuses"},
      {"income_brackets", nullptr, "amt.income_brackets must be a list"},
      {"exemption_phaseout_rate", "0.25", "amt.exemption_phaseout_rate must be numeric"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.removed);
    Json object = Json::parse(amtFile);
    // Erasing comes first and does nothing for the rate, which the base text does not have.
    object.erase(c.removed);
    if (!c.replacement.is_null()) object[c.removed] = c.replacement;
    EXPECT_THAT([&] { AlternativeMinimumTaxRule::fromJson(object); }, ThrowsMessage<FormatError>(StrEq(c.message)));
  }
}

}  // namespace
}  // namespace kestrova::engine
