/*
 * Checks that the early distribution rate survives reading and writing and that bad rates are
 * refused.
 */
#include "engine/tax/rules/early_distribution_tax_rule.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

using testing::StrEq;
using testing::ThrowsMessage;

TEST(EarlyDistributionTaxRuleTest, AcceptsRatesStrictlyBetweenZeroAndOne) {
  const Json written = EarlyDistributionTaxRule::fromJson(Json::parse(R"({"rate": 0.1})")).toJson();
  EXPECT_EQ(written, Json::parse(R"({"rate": 0.1})"));
  EXPECT_EQ(EarlyDistributionTaxRule::fromJson(written).rate, 0.1);
  // Both bounds, a value beyond each, a number given as text and a missing rate. One message
  // covers them because the reader uses its range text for unreadable values too.
  for (const char* json :
       {R"({"rate": 0})", R"({"rate": 1})", R"({"rate": -0.1})", R"({"rate": 1.5})", R"({"rate": "0.1"})", R"({})"}) {
    EXPECT_THAT([&] { EarlyDistributionTaxRule::fromJson(Json::parse(json)); },
                ThrowsMessage<FormatError>(StrEq("early_distribution_tax.rate must be between 0 and 1")))
        << json;
  }
}

}  // namespace
}  // namespace kestrova::engine
