/*
 * Checks that a `qbi` section is normalised by one read and write, and that its errors come in a
 * fixed order with exact messages.
 */
#include "engine/tax/rules/qualified_business_income_rule.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

using testing::StrEq;
using testing::ThrowsMessage;

// The married key is an alias and the rate a bare integer, so the output has to differ:
// `married_joint` becomes `married_filing_jointly` and 1 becomes 1.0.
constexpr const char* qbiFile = R"({
  "phase_in_ranges_by_status": {"single": 50000, "married_joint": 100000},
  "taxable_income_thresholds_by_status": {"single": 191950, "married_joint": 383900},
  "deduction_rate": 1
})";

TEST(QualifiedBusinessIncomeRuleTest, WritesTheCanonicalFormAndReadsItBack) {
  const Json written = QualifiedBusinessIncomeRule::fromJson(Json::parse(qbiFile)).toJson();
  EXPECT_EQ(written.dump(), Json::parse(R"({"deduction_rate": 1.0,
    "taxable_income_thresholds_by_status": {"single": 191950.0, "married_filing_jointly": 383900.0},
    "phase_in_ranges_by_status": {"single": 50000.0, "married_filing_jointly": 100000.0}})")
                                .dump());
  // Reading the written form again must change nothing.
  EXPECT_EQ(written.dump(), QualifiedBusinessIncomeRule::fromJson(written).toJson().dump());
}

TEST(QualifiedBusinessIncomeRuleTest, RateIsCheckedBeforeTheMaps) {
  // These objects hold no maps at all, so getting the rate's message proves that the rate is
  // checked first. Text and null give that same message.
  for (const char* rate : {"0", "-0.2", "1.01", "\"0.2\"", "null"}) {
    Json object = Json::object();
    object["deduction_rate"] = Json::parse(rate);
    EXPECT_THAT([&] { QualifiedBusinessIncomeRule::fromJson(object); },
                ThrowsMessage<FormatError>(StrEq("qbi.deduction_rate must be in (0, 1].")))
        << rate;
  }
  Json object = Json::parse(qbiFile);
  // A map whose only key is not a known status is an error, not an empty map.
  object["phase_in_ranges_by_status"] = Json::parse(R"({"widow": 1})");
  EXPECT_THAT([&] { QualifiedBusinessIncomeRule::fromJson(object); },
              ThrowsMessage<FormatError>(StrEq("qbi.phase_in_ranges_by_status has no supported filing statuses")));
}

}  // namespace
}  // namespace kestrova::engine
