/*
 * Checks that a capital loss rule survives a round trip and that each kind of bad input gives its
 * exact message. The output is compared as text, so key order and number format are part of what
 * is tested.
 */
#include "engine/tax/rules/state_capital_loss_rule.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

using testing::StrEq;
using testing::ThrowsMessage;

TEST(StateCapitalLossRuleTest, ReadsAndWritesTheCanonicalForm) {
  const Json canonical =
      Json::parse(R"({"deduction_limit":3000.0,"deductible_against":"ordinary_income","carryforward":true})");
  // The sample is already in canonical form, so the same object serves as input and as expected
  // output.
  const StateCapitalLossRule rule = StateCapitalLossRule::fromJson(canonical);
  EXPECT_EQ(rule.deductibleAgainst, StateCapitalLossOffsetBase::ordinaryIncome);
  EXPECT_TRUE(rule.carryforward);
  EXPECT_EQ(rule.toJson().dump(), canonical.dump());

  // No deduction at all: no target is written, the carry-forward flag always is.
  const StateCapitalLossRule none = StateCapitalLossRule::fromJson(Json::parse(R"({"deduction_limit": 0})"));
  EXPECT_EQ(none.deductibleAgainst, StateCapitalLossOffsetBase::none);
  EXPECT_FALSE(none.carryforward);
  // The input 0 is written as 0.0, because the limit is held as a double.
  EXPECT_EQ(none.toJson().dump(), R"({"deduction_limit":0.0,"carryforward":false})");
}

TEST(StateCapitalLossRuleTest, Failures) {
  // The cases follow the reader's order: limit, target, flag, then the pair check. The two pair
  // cases cover both directions, a limit without a target and a target without a limit, and their
  // messages show the values read, with the limit printed as a double.
  const struct {
    const char* json;
    const char* message;
  } cases[] = {
      {R"({})", "state_capital_loss.deduction_limit must be non-negative numeric"},
      {R"({"deduction_limit": -1})", "state_capital_loss.deduction_limit must be non-negative numeric"},
      {R"({"deduction_limit": "3000"})", "state_capital_loss.deduction_limit must be non-negative numeric"},
      {R"({"deduction_limit": 3000, "deductible_against": 1})",
       "state_capital_loss.deductible_against must be a string"},
      {R"({"deduction_limit": 3000, "deductible_against": "wages"})",
       "Unsupported state_capital_loss.deductible_against \"wages\""},
      {R"({"deduction_limit": 0, "carryforward": "yes"})", "state_capital_loss.carryforward must be a boolean"},
      {R"({"deduction_limit": 3000})",
       "state_capital_loss.deduction_limit and deductible_against must both be set or both be absent "
       "(limit 3000.0, target none)"},
      {R"({"deduction_limit": 0, "deductible_against": "interest_and_dividends"})",
       "state_capital_loss.deduction_limit and deductible_against must both be set or both be absent "
       "(limit 0.0, target interest_and_dividends)"},
  };
  // Parsing happens outside the lambda, so an exception from malformed test JSON can't be taken
  // for the reader's own.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const Json object = Json::parse(c.json);
    EXPECT_THAT([&] { StateCapitalLossRule::fromJson(object); }, ThrowsMessage<FormatError>(StrEq(c.message)));
  }
}

}  // namespace
}  // namespace kestrova::engine
