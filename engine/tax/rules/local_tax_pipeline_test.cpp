/*
 * Checks that a local tax pipeline keeps its content through reading and writing, and that faults
 * are reported in a fixed order. Both parts compare exact text, either the dumped JSON or the full
 * error message, so a change in key order, number form or wording shows up.
 */
#include "engine/tax/rules/local_tax_pipeline.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

using testing::StrEq;
using testing::ThrowsMessage;

TEST(LocalTaxPipelineTest, RichPipelineRoundTrips) {
  // Already in the written form, with amounts such as 1000.0 and keys in output order, so the dump
  // must match it character for character.
  const Json canonical = Json::parse(R"({
    "starting_base": "earned_income_after_payroll_deferrals",
    "subtractions": [{"name": "Retirement income", "amount": {"expression": {"ref": "retirement_distributions"}}}],
    "exemptions": [{"amount": {"filing_status_map": {"single": 1000.0, "head_of_household": 2000.0}}}],
    "credits": [{"component": "resident_credit", "amount": 75.0}]
  })");
  const LocalTaxPipeline pipeline = LocalTaxPipeline::fromJson(canonical);
  EXPECT_EQ(pipeline.startingBase, LocalTaxBaseSource::earnedIncomeAfterPayrollDeferrals);
  EXPECT_EQ(pipeline.toJson().dump(), canonical.dump());

  // A null list and an empty one both count as no adjustments, and neither is written back.
  const LocalTaxPipeline bare = LocalTaxPipeline::fromJson(Json::parse(R"({"starting_base": "state_income_tax",
      "credits": null, "exemptions": []})"));
  EXPECT_EQ(bare.toJson().dump(), R"({"starting_base":"state_income_tax"})");
}

TEST(LocalTaxPipelineTest, FailuresInOrder) {
  // In the first case the message lists deductions and addbacks in file order and passes over the
  // pipeline's own keys between them. The last three use a valid base, so that reading gets as far
  // as the lists and their errors carry the list's path.
  const struct {
    const char* json;
    const char* message;
  } cases[] = {
      // Foreign keys are refused before the starting base is looked at.
      {R"({"deductions": [], "starting_base": "bogus", "addbacks": [], "credits": []})",
       "local_pipeline does not support deductions, addbacks"},
      {R"({"subtractions": []})", "local_pipeline requires starting_base"},
      {R"({"starting_base": "state_agi"})", "Unsupported local_pipeline starting_base \"state_agi\""},
      {R"({"starting_base": "federal_agi", "credits": [{"name": "x"}]})", "local_pipeline.credits requires amount"},
      {R"({"starting_base": "federal_agi", "subtractions": 5})", "local_pipeline.subtractions must be a list"},
      {R"({"starting_base": "federal_agi", "exemptions": [true]})",
       "Expected map for local_pipeline.exemptions but got bool"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const Json object = Json::parse(c.json);
    EXPECT_THAT([&] { LocalTaxPipeline::fromJson(object); }, ThrowsMessage<FormatError>(StrEq(c.message)));
  }
}

}  // namespace
}  // namespace kestrova::engine
