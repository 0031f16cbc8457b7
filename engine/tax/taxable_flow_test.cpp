/*
 * Runs one table of flows, all worth 250, through retirementDistributionAmount() and expects
 * either the whole amount or 0 back. The flows are built directly, so no record or tax year takes
 * part.
 */
#include "engine/tax/taxable_flow.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace kestrova::engine {
namespace {

// Only a counting custom income from a distribution source is a retirement distribution; flows of
// other kinds with the very same texts are not.
TEST(TaxableFlowTest, OnlyACountingCustomIncomeFromADistributionSourceIsARetirementDistribution) {
  struct Case {
    EntityType type;
    TaxTreatment treatment;
    std::string_view typeName;
    // None stands for a flow that names no source, which must give 0 rather than fail.
    std::optional<std::string_view> sourceName;
    double expected;
  };
  // The first two rows qualify, one of them with an unknown treatment. Each later row breaks a
  // single condition, so a failure points at the check that was lost: the taxFree row, for
  // example, has a valid source and is turned down by its treatment alone.
  const Case cases[] = {
      {EntityType::income, TaxTreatment::taxable, "customIncome", "taxDeferredWithdrawal", 250},
      {EntityType::income, TaxTreatment::unknown, "customIncome", "requiredMinimumDistribution", 250},
      {EntityType::income, TaxTreatment::taxable, "customIncome", "salary", 0},
      {EntityType::income, TaxTreatment::taxable, "customIncome", std::nullopt, 0},
      {EntityType::income, TaxTreatment::taxable, "salary", "taxDeferredWithdrawal", 0},
      {EntityType::income, TaxTreatment::taxDeferred, "customIncome", "taxDeferredWithdrawal", 0},
      {EntityType::income, TaxTreatment::taxFree, "customIncome", "rothConversion", 0},
      {EntityType::dividend, TaxTreatment::taxable, "customIncome", "taxDeferredWithdrawal", 0},
      {EntityType::capitalGain, TaxTreatment::taxable, "customIncome", "taxDeferredWithdrawal", 0},
  };
  for (const Case& each : cases) {
    const TaxableFlow flow{.amount = 250,
                           .entityType = each.type,
                           .taxTreatment = each.treatment,
                           .typeName = each.typeName,
                           .sourceName = each.sourceName};
    // EXPECT_EQ does not stop the loop, so one run reports every failing row.
    EXPECT_EQ(flow.retirementDistributionAmount(), each.expected)
        << jsonName(each.type) << " " << each.typeName << " " << each.sourceName.value_or("none");
  }
}

}  // namespace
}  // namespace kestrova::engine
