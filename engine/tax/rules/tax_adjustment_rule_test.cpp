/*
 * Covers reading and writing of single adjustment steps and of lists, including the exact error
 * texts. Steps are compared through their dumped JSON, which shows the canonical form: an object
 * with name, component and amount in that order, absent parts left out.
 */
#include "engine/tax/rules/tax_adjustment_rule.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

using testing::StrEq;
using testing::ThrowsMessage;

TEST(TaxAdjustmentRuleTest, ABareNumberIsAnUnnamedConstantWrittenAsAnObject) {
  const TaxAdjustmentRule rule = TaxAdjustmentRule::fromJson(Json(500), "deductions");
  EXPECT_FALSE(rule.name);
  EXPECT_FALSE(rule.component);
  EXPECT_EQ(rule.amount.constantValue(), 500.0);
  EXPECT_EQ(rule.toJson().dump(), R"({"amount":500.0})");
}

TEST(TaxAdjustmentRuleTest, NameAndComponentAreTakenOnlyAsNonEmptyText) {
  // A number as name and an empty component are both ignored without an error, while the amount is
  // still read.
  const TaxAdjustmentRule unnamed =
      TaxAdjustmentRule::fromJson(Json::parse(R"({"name": 7, "component": "", "amount": 100})"), "credits");
  EXPECT_FALSE(unnamed.name);
  EXPECT_FALSE(unnamed.component);

  // This object is already in canonical key order, so reading and writing must reproduce its text
  // exactly.
  const Json canonical = Json::parse(
      R"({"name":"Pension exclusion","component":"retirement","amount":{"expression":{"income_type":"pension"}}})");
  const TaxAdjustmentRule named = TaxAdjustmentRule::fromJson(canonical, "subtractions");
  EXPECT_EQ(named.name, "Pension exclusion");
  EXPECT_EQ(named.component, "retirement");
  EXPECT_EQ(named.toJson().dump(), canonical.dump());
}

TEST(TaxAdjustmentRuleTest, ListsAreOptionalAndEveryMemberIsReadWithTheListPath) {
  EXPECT_TRUE(parseAdjustmentList(nullptr, "credits").empty());
  // A default Json is null, which must give the same empty list as the null pointer above.
  const Json null;
  EXPECT_TRUE(parseAdjustmentList(&null, "credits").empty());

  const Json list = Json::parse(R"([250, {"name": "Renter credit", "amount": 60}])");
  const auto rules = parseAdjustmentList(&list, "credits");
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_EQ(adjustmentListToJson(rules).dump(), R"([{"amount":250.0},{"name":"Renter credit","amount":60.0}])");

  // The cases go from the list inward: the wrong container, a member without amount, a bad member
  // after a good one, and an amount that is present but null. The last one alone has ".amount" in
  // its path.
  const struct {
    const char* json;
    const char* message;
  } failures[] = {
      {R"({"amount": 5})", "local_pipeline.credits must be a list"},
      {R"([{"name": "x"}])", "local_pipeline.credits requires amount"},
      {R"([5, "ten"])", "Expected map for local_pipeline.credits but got String"},
      {R"([{"amount": null}])", "Expected map for local_pipeline.credits.amount but got null"},
  };
  for (const auto& failure : failures) {
    SCOPED_TRACE(failure.json);
    const Json value = Json::parse(failure.json);
    EXPECT_THAT([&] { parseAdjustmentList(&value, "local_pipeline.credits"); },
                ThrowsMessage<FormatError>(StrEq(failure.message)));
  }
}

}  // namespace
}  // namespace kestrova::engine
