/*
 * Checks that the spelling `married_joint` is read but written as `married_filing_jointly`, that a
 * second round trip changes nothing, and the exact error text for unusable input.
 */
#include "engine/tax/rules/net_investment_income_tax_rule.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

using testing::StrEq;
using testing::ThrowsMessage;

TEST(NetInvestmentIncomeTaxRuleTest, WritesTheCanonicalFormAndReadsItBack) {
  const Json written =
      NetInvestmentIncomeTaxRule::fromJson(
          Json::parse(R"({"thresholds_by_status": {"married_joint": 250000, "single": 200000}, "rate": 0.038})"))
          .toJson();
  // Dumps are compared, not values, so that number type and key order count: 250000 must come out
  // as 250000.0.
  EXPECT_EQ(written.dump(),
            Json::parse(
                R"({"rate": 0.038, "thresholds_by_status": {"married_filing_jointly": 250000.0, "single": 200000.0}})")
                .dump());
  EXPECT_EQ(written.dump(), NetInvestmentIncomeTaxRule::fromJson(written).toJson().dump());
}

TEST(NetInvestmentIncomeTaxRuleTest, RejectsAMissingRateOrThresholds) {
  struct Case {
    const char* json;
    const char* message;
  };
  // The empty object lacks both fields, yet the error names the rate, which is read first. The
  // last case has a valid rate to get past it.
  const Case cases[] = {
      {R"({"rate": "3.8%"})", "niit.rate must be numeric"},
      {R"({})", "niit.rate must be numeric"},
      {R"({"rate": 0.038, "thresholds_by_status": {"single": "200000"}})",
       "niit.thresholds_by_status.single must be numeric"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const Json object = Json::parse(c.json);
    EXPECT_THAT([&] { NetInvestmentIncomeTaxRule::fromJson(object); }, ThrowsMessage<FormatError>(StrEq(c.message)));
  }
}

}  // namespace
}  // namespace kestrova::engine
