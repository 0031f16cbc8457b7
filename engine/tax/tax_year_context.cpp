#include "engine/tax/tax_year_context.h"

namespace kestrova::engine {
namespace {

TaxFilingStatusSet withLookback(TaxFilingStatus status, const std::optional<IrmaaLookback>& lookback) {
  const TaxFilingStatusSet statuses(status);
  return lookback ? statuses.with(lookback->filingStatus) : statuses;
}

}  // namespace

TaxContext taxContextForYear(const TaxContext& base, const TaxYearContextFacts& facts,
                             const std::optional<UserAccountContext>& household) {
  // Set field by field on one copy of the base: a patch would copy the household and the
  // contributions twice more for every tax year.
  TaxContext context = base;
  context.taxYear = facts.year;
  context.residency = base.residency.normalized();
  if (household) context.userAccountContext = household;
  context.filingStatus = filingStatusForHousehold(context.userAccountContext, base.filingStatus);
  if (facts.retirementContributions) context.perUserRetirementContributions = *facts.retirementContributions;
  const TaxInflation inflation = taxInflationForYear(base, facts);
  context.taxInflationRate = inflation.rate;
  context.taxInflationFactor = inflation.factor;
  context.taxInflationBaseYear = inflation.baseYear;
  if (facts.capitalLossCarryforward) context.capitalLossCarryforward = facts.capitalLossCarryforward;
  if (facts.stateCapitalLossCarryforward) context.stateCapitalLossCarryforward = facts.stateCapitalLossCarryforward;
  context.irmaaLookback = facts.irmaaLookback;
  return context;
}

TaxInflation taxInflationForYear(const TaxContext& base, const TaxYearContextFacts& facts) {
  return {.rate = facts.taxInflationRate.value_or(base.taxInflationRate),
          .factor = facts.taxInflationFactor ? facts.taxInflationFactor : base.taxInflationFactor,
          .baseYear = facts.taxInflationBaseYear ? facts.taxInflationBaseYear : base.taxInflationBaseYear};
}

TaxFilingStatus filingStatusForHousehold(const std::optional<UserAccountContext>& household, TaxFilingStatus status) {
  if (household && household->users.size() == 1 && status == TaxFilingStatus::marriedFilingJointly) {
    return TaxFilingStatus::single;
  }
  return status;
}

TaxFilingStatusSet filingStatusesReadBy(const TaxContext& context) {
  return withLookback(context.filingStatus, context.irmaaLookback);
}

TaxFilingStatusSet filingStatusesReadInYear(const TaxContext& base, const TaxYearContextFacts& facts,
                                            const std::optional<UserAccountContext>& household) {
  const TaxFilingStatus status =
      filingStatusForHousehold(household ? household : base.userAccountContext, base.filingStatus);
  return withLookback(status, facts.irmaaLookback);
}

}  // namespace kestrova::engine
