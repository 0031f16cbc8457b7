/*
 * Checks how a state's Social Security rule is read from JSON, written back and rejected when
 * malformed. One fully populated object is the shared starting point: the round trip reads and
 * rewrites it, and the failure table spoils one key of a fresh copy per case. A sparse object
 * covers the defaults. Output is compared as dumped text, so key order and number format count as
 * well as values.
 */
#include "engine/tax/rules/state_social_security_rule.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

using testing::StrEq;
using testing::ThrowsMessage;

// Amounts carry a decimal point because the rule writes them as doubles: 75000 would come back as
// 75000.0 and break the text comparison. The two maps with several statuses list them in opposite
// orders, so the round trip also shows that the order of the source is kept.
Json fullRule() {
  return Json::parse(R"({
    "method": "connecticut_worksheet",
    "thresholds_by_status": {"single": 75000.0, "married_filing_jointly": 100000.0},
    "phaseout_end_by_status": {"single": 95000.0},
    "alternate_thresholds_by_status": {"head_of_household": 60000.0},
    "alternate_maximums_by_status": {"married_filing_jointly": 12000.0, "single": 6000.0},
    "cap_above_threshold": 0.25,
    "simplified_phaseout_step": 1000.0,
    "simplified_phaseout_rate": 0.1,
    "alternate_reduction_rate": 0.5,
    "credit_rate": 0.05,
    "credit_phaseout_rate": 0.02
  })");
}

TEST(StateSocialSecurityRuleTest, FullRuleRoundTrips) {
  const StateSocialSecurityRule rule = StateSocialSecurityRule::fromJson(fullRule());
  EXPECT_EQ(rule.method, "connecticut_worksheet");
  EXPECT_EQ(rule.creditPhaseoutRate, 0.02);
  EXPECT_EQ(rule.toJson().dump(), fullRule().dump());
}

TEST(StateSocialSecurityRuleTest, OptionalPartsDefaultToEmptyAndZeroAndAreNotWritten) {
  // "hoh" is an accepted alias that is written back as "head_of_household", and the integer 50000
  // comes back as 50000.0. A null rate or map reads like an absent one, and the explicit zero cap
  // is dropped on writing.
  const StateSocialSecurityRule rule = StateSocialSecurityRule::fromJson(Json::parse(
      R"({"method": "linear_phaseout", "thresholds_by_status": {"hoh": 50000}, "credit_rate": null,
          "phaseout_end_by_status": null, "cap_above_threshold": 0})"));
  EXPECT_TRUE(rule.phaseoutEndByStatus.empty());
  EXPECT_TRUE(rule.alternateMaximumsByStatus.empty());
  EXPECT_EQ(rule.creditRate, 0.0);
  EXPECT_EQ(rule.thresholdFor(TaxFilingStatus::headOfHousehold), 50000.0);
  EXPECT_EQ(rule.thresholdFor(TaxFilingStatus::single), 0.0);
  EXPECT_EQ(rule.toJson().dump(),
            R"({"method":"linear_phaseout","thresholds_by_status":{"head_of_household":50000.0}})");
}

TEST(StateSocialSecurityRuleTest, Failures) {
  const std::string badMethod =
      "state_social_security.method must be one of agi_threshold, linear_phaseout, colorado_age_based, "
      "connecticut_worksheet, minnesota_greater_of, rhode_island_fra, utah_credit.";
  // Each case replaces or removes one key of a rule that is otherwise valid, so the expected
  // message can only come from that key. A missing method, a number and a wrong letter case share
  // one message.
  const struct {
    const char* key;
    const char* value;  // nullptr removes the key
    std::string message;
  } cases[] = {
      {"method", nullptr, badMethod},
      {"method", "7", badMethod},
      {"method", "\"Utah_credit\"", badMethod},
      {"thresholds_by_status", nullptr, "state_social_security.thresholds_by_status must be a map"},
      {"thresholds_by_status", R"({"married_separately": 1})",
       "state_social_security.thresholds_by_status has no supported filing statuses"},
      {"alternate_thresholds_by_status", "[]", "state_social_security.alternate_thresholds_by_status must be a map"},
      {"alternate_maximums_by_status", R"({"single": "1"})",
       "state_social_security.alternate_maximums_by_status.single must be numeric"},
      {"credit_rate", "-0.01", "state_social_security.credit_rate must be nonnegative"},
      {"simplified_phaseout_step", "\"1000\"", "state_social_security.simplified_phaseout_step must be nonnegative"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    Json object = fullRule();
    if (c.value == nullptr) {
      object.erase(c.key);
    } else {
      object[c.key] = Json::parse(c.value);
    }
    // The whole message is compared, so its path prefix is part of what callers can rely on.
    EXPECT_THAT([&] { StateSocialSecurityRule::fromJson(object); }, ThrowsMessage<FormatError>(StrEq(c.message)));
  }
}

}  // namespace
}  // namespace kestrova::engine
