#include "engine/api/legacy_value_calculator.h"

#include "engine/api/tax_calculation_service.h"
#include "engine/base/errors.h"
#include "engine/results/summary_snapshot.h"
#include "engine/tax/tax_context.h"

namespace kestrova::engine {
namespace {

constexpr int64_t distributionYears = 10;

}  // namespace

Json LegacyValueEstimate::toJson() const {
  return {{"finalNetWorth", finalNetWorth},
          {"taxDeferredBalance", taxDeferredBalance},
          {"distributionYears", distributionYears},
          {"annualDistribution", annualDistribution},
          {"annualTaxEstimate", annualTaxEstimate},
          {"totalTaxEstimate", totalTaxEstimate},
          {"netOfTaxLegacyValue", netOfTaxLegacyValue},
          {"filingStatus", configKey(filingStatus)},
          {"taxYear", taxYear}};
}

LegacyValueEstimate LegacyValueCalculator::estimate(const PlanProjectionRun& run,
                                                    const std::string& taxRulePackBaseDirectory) {
  if (!run.finalFinancialSnapshot) {
    throw StateError(
        "LegacyValueCalculator.estimate requires PlanProjectionRun.finalFinancialSnapshot, which is only null when "
        "the run produced zero completed periods.");
  }
  const double taxDeferred = SummarySnapshot::fromFinancialSnapshot(*run.finalFinancialSnapshot).taxDeferred;
  return estimateFromBalances(taxRulePackBaseDirectory, run.finalFinancialSnapshot->date.year(), run.finalNetWorth(),
                              taxDeferred);
}

LegacyValueEstimate LegacyValueCalculator::estimateFromBalances(const std::string& taxRulePackBaseDirectory,
                                                                int64_t taxYear, double finalNetWorth,
                                                                double taxDeferredBalance) {
  LegacyValueEstimate estimate{.finalNetWorth = finalNetWorth,
                               .distributionYears = distributionYears,
                               .netOfTaxLegacyValue = finalNetWorth,
                               .filingStatus = TaxFilingStatus::single,
                               .taxYear = taxYear};
  if (!(taxDeferredBalance > 0)) return estimate;

  estimate.taxDeferredBalance = taxDeferredBalance;
  estimate.annualDistribution = taxDeferredBalance / static_cast<double>(distributionYears);
  const TaxCalculationRequest request{
      .taxContext = TaxContext(TaxFilingStatus::single, TaxResidency{"US"}, taxYear),
      .taxableEntities = {TaxableEntityInput{.kind = TaxableEntityKind::income,
                                             .id = "inherited_tax_deferred_distribution",
                                             .name = "Inherited Tax-Deferred Account Distribution",
                                             .amount = estimate.annualDistribution,
                                             .incomeType = IncomeType::customIncome,
                                             .sourceName = "inheritedTaxDeferredDistribution"}},
      .includeComputedRmdAsTaxableIncome = true,
  };
  estimate.annualTaxEstimate = TaxCalculationService::calculate(request, taxRulePackBaseDirectory).totalTaxOwed;
  estimate.totalTaxEstimate = static_cast<double>(distributionYears) * estimate.annualTaxEstimate;
  estimate.netOfTaxLegacyValue = finalNetWorth - estimate.totalTaxEstimate;
  return estimate;
}

}  // namespace kestrova::engine
