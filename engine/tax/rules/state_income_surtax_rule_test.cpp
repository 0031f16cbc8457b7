/*
 * Checks the surtax entry's round trip and its error texts, including the element path the caller
 * hands in and which field is reported when several are bad.
 */
#include "engine/tax/rules/state_income_surtax_rule.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

using testing::StrEq;
using testing::ThrowsMessage;

TEST(StateIncomeSurtaxRuleTest, KeepsTheNameAsWrittenAndRoundTrips) {
  // Blanks around the name and a threshold of exactly 0 are both valid, and both must come back
  // unchanged.
  const Json canonical = Json::parse(R"({"name":" Millionaires' tax ","rate":0.04,"threshold":0.0})");
  const StateIncomeSurtaxRule rule = StateIncomeSurtaxRule::fromJson(canonical, "state_income_surtaxes[0]");
  EXPECT_EQ(rule.name, " Millionaires' tax ");
  EXPECT_EQ(rule.threshold, 0.0);
  EXPECT_EQ(rule.toJson().dump(), canonical.dump());
}

TEST(StateIncomeSurtaxRuleTest, FailuresNameTheElementPathInKeyOrder) {
  // The first case has a blank name and a zero rate, yet only the name is reported. The third has
  // a bad rate and a negative threshold and reports the rate. Together they fix the order name,
  // rate, threshold. Rates of 0 and 1 show that both ends are excluded.
  const struct {
    const char* json;
    const char* message;
  } cases[] = {
      {R"({"name": " \t", "rate": 0})", "state_income_surtaxes[2].name must be a non-empty string"},
      {R"({"name": 5, "rate": 0.1, "threshold": 1})", "state_income_surtaxes[2].name must be a non-empty string"},
      {R"({"name": "x", "rate": 0, "threshold": -1})", "state_income_surtaxes[2].rate must be between 0 and 1"},
      {R"({"name": "x", "rate": 1, "threshold": 1})", "state_income_surtaxes[2].rate must be between 0 and 1"},
      {R"({"name": "x", "rate": "0.1", "threshold": 1})", "state_income_surtaxes[2].rate must be between 0 and 1"},
      {R"({"name": "x", "rate": 0.1, "threshold": -1})",
       "state_income_surtaxes[2].threshold must be non-negative numeric"},
      {R"({"name": "x", "rate": 0.1})", "state_income_surtaxes[2].threshold must be non-negative numeric"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const Json object = Json::parse(c.json);
    EXPECT_THAT([&] { StateIncomeSurtaxRule::fromJson(object, "state_income_surtaxes[2]"); },
                ThrowsMessage<FormatError>(StrEq(c.message)));
  }
}

}  // namespace
}  // namespace kestrova::engine
