/*
 * Checks that a state tax pipeline survives the trip from JSON to a `TaxComputationPipeline` and
 * back, and that bad input fails with a fixed message. Each test parses a literal, hands it to
 * `fromJson`, and compares either the text that `toJson` writes or the message of the
 * `FormatError`. Comparing dumped text makes key order and number format part of what is tested.
 */
#include "engine/tax/rules/tax_computation_pipeline.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

using testing::StrEq;
using testing::ThrowsMessage;

TEST(TaxComputationPipelineTest, RichPipelineRoundTrips) {
  // Already in the form `toJson` writes: amounts carry a decimal point because they are held as
  // doubles, so 1500 would come back as 1500.0 and fail the text comparison.
  const Json canonical = Json::parse(R"({
    "starting_base": "federal_agi",
    "subtractions": [{"name": "Social Security", "component": "social_security",
                      "amount": {"expression": {"ref": "taxable_social_security"}}}],
    "deductions": [{"amount": {"filing_status_map": {"single": 5000.0, "married_filing_jointly": 10000.0}}}],
    "exemptions": [{"amount": 1500.0}, {"amount": {"expression": {"multiply": [{"ref": "dependent_count"}, 1000.0]}}}],
    "addbacks": [{"name": "Other states' bond interest", "amount": {"expression": {"income_type": "municipal_interest"}}}],
    "credits": [{"amount": {"expression": {"min": [{"ref": "state_income_tax"}, 250.0]}}}],
    "surtaxes": [{"amount": {"income_range_table": {"base": {"ref": "state_taxable_income"},
                  "rows": [{"up_to": 1000000.0, "value": 0.0}, {"value": {"expression": {"multiply": [
                    {"subtract": [{"ref": "state_taxable_income"}, 1000000.0]}, 0.04]}}}]}}}],
    "income_classes": {"base_rate": 0.05,
                       "residual": {"taxable_detail": "ordinary_taxable", "tax_detail": "ordinary_tax"},
                       "classes": [{"name": "Interest", "amount": {"expression": {"tax_component": "taxable_interest"}},
                                    "liability_method": {"type": "flat_rate", "rate": 0.05},
                                    "taxable_detail": "interest_taxable", "tax_detail": "interest_tax"}]}
  })");
  const TaxComputationPipeline pipeline = TaxComputationPipeline::fromJson(canonical);
  EXPECT_EQ(pipeline.startingBase, TaxBaseSource::federalAgi);
  EXPECT_EQ(pipeline.exemptions.size(), 2u);
  ASSERT_TRUE(pipeline.incomeClasses);
  EXPECT_EQ(pipeline.toJson().dump(), canonical.dump());
}

// An unknown key, a null part and an empty list all read without error, and none of them is
// written back. Only `starting_base` remains, and it is written even when it holds the default.
TEST(TaxComputationPipelineTest, OtherKeysAreIgnoredAndEmptyPartsAreNotWritten) {
  const TaxComputationPipeline pipeline = TaxComputationPipeline::fromJson(Json::parse(
      R"({"notes": "x", "starting_base": "ordinary_income_only", "deductions": null, "credits": [],
          "income_classes": null})"));
  EXPECT_TRUE(pipeline.deductions.empty());
  EXPECT_FALSE(pipeline.incomeClasses);
  EXPECT_EQ(pipeline.toJson().dump(), R"({"starting_base":"ordinary_income_only"})");

  // The empty pipeline that a state without one runs.
  EXPECT_EQ(TaxComputationPipeline{}.toJson().dump(), R"({"starting_base":"ordinary_plus_preferential"})");
}

TEST(TaxComputationPipelineTest, FailuresNameTheBareListKeys) {
  // The first case has a bad deduction too, which shows that `starting_base` is checked before the
  // lists. An empty or non-text base counts as missing, while an unknown name gets its own
  // message. List errors carry neither a `state_pipeline` prefix nor an index.
  const struct {
    const char* json;
    const char* message;
  } cases[] = {
      {R"({"deductions": [1]})", "state_pipeline requires starting_base"},
      {R"({"starting_base": ""})", "state_pipeline requires starting_base"},
      {R"({"starting_base": 1})", "state_pipeline requires starting_base"},
      {R"({"starting_base": "state_taxable_income"})", "Unsupported starting_base \"state_taxable_income\""},
      {R"({"starting_base": "federal_agi", "deductions": [{"name": "x"}]})", "deductions requires amount"},
      {R"({"starting_base": "federal_agi", "surtaxes": {"amount": 1}})", "surtaxes must be a list"},
      {R"({"starting_base": "federal_agi", "addbacks": [{"amount": "5"}]})",
       "Expected map for addbacks.amount but got String"},
      {R"({"starting_base": "federal_agi", "income_classes": []})", "Expected map for income_classes but got list"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    // Parsed outside the lambda, so that only `fromJson` can supply the exception the matcher
    // looks at.
    const Json object = Json::parse(c.json);
    EXPECT_THAT([&] { TaxComputationPipeline::fromJson(object); }, ThrowsMessage<FormatError>(StrEq(c.message)));
  }
}

}  // namespace
}  // namespace kestrova::engine
