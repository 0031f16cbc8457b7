/*
 * Checks which tokens yield claims and when a token counts as expired. Tokens are built with the
 * fake service's helpers, and the expiry test uses a fixed time, so its results do not depend on
 * the clock.
 */
#include "app/services/account/json_web_token.h"

#include <gtest/gtest.h>

#include "app/services/account/fake_identity_service.h"

namespace kestrova::app {
namespace {

using testing::base64Url;

TEST(JsonWebTokenTest, ClaimsNeedThreePartsOfBase64UrlJsonObject) {
  // {"email":"ü@x.io","n":"?>"} encodes with "-" and "_" and needs padding put back.
  const std::string payload = base64Url(R"({"email":"ü@x.io","n":"?>?"})");
  // These two assertions guard the sample itself: without them a changed payload could stop
  // exercising the URL alphabet and the padding unnoticed.
  ASSERT_NE(payload.find_first_of("-_"), std::string::npos);
  ASSERT_NE(payload.size() % 4, 0u);
  const auto claims = jsonWebTokenClaims("h." + payload + ".s");
  ASSERT_TRUE(claims);
  EXPECT_EQ((*claims)["email"], "ü@x.io");

  // Each token breaks one rule: two parts, four parts, characters outside base64url, an array,
  // text that is not JSON, invalid UTF-8, nothing at all.
  for (const std::string& token :
       {std::string("h.") + payload, "h." + payload + ".s.t", std::string("h.!!!.s"), "h." + base64Url("[1,2]") + ".s",
        "h." + base64Url("not json") + ".s", "h." + base64Url("\xff\xfe{}") + ".s", std::string("")}) {
    EXPECT_FALSE(jsonWebTokenClaims(token)) << token;
  }
}

TEST(JsonWebTokenTest, ExpiredWhenNowIsNotBeforeExp) {
  const engine::DateTime now = engine::DateTime::fromMicrosecondsSinceEpoch(1'700'000'000'500'000, true);
  // Text and fractional "exp" values count as missing, hence expired. INT64_MAX would overflow if
  // it were converted to microseconds.
  const std::vector<std::pair<engine::Json, bool>> cases = {
      {{{"exp", 1'700'000'001}}, false}, {{{"exp", 1'700'000'000}}, true},  // half a second past exp
      {{{"exp", 1'699'999'999}}, true},  {{{"exp", "1700000001"}}, true},  {{{"exp", 1'700'000'001.5}}, true},
      {engine::Json::object(), true},    {{{"exp", INT64_MAX}}, false},
  };
  for (const auto& [claims, expired] : cases) {
    EXPECT_EQ(isJsonWebTokenExpired(testing::makeToken(claims), now), expired) << claims.dump();
  }
  EXPECT_TRUE(isJsonWebTokenExpired("garbage", now));
}

}  // namespace
}  // namespace kestrova::app
