#include "engine/tax/tax_year_context.h"

namespace kestrova::engine {

TaxContext taxContextForYear(const TaxContext& base, const TaxYearContextFacts& facts) {
  const std::optional<UserAccountContext>& household = facts.household ? facts.household : base.userAccountContext;
  TaxContext context = base.copyWith({
      .taxYear = facts.year,
      .residency = base.residency.normalized(),
      .filingStatus = filingStatusForHousehold(household, base.filingStatus),
      .perUserRetirementContributions = facts.retirementContributions,
      .taxInflationRate = facts.taxInflationRate,
      .taxInflationFactor = facts.taxInflationFactor,
      .taxInflationBaseYear = facts.taxInflationBaseYear,
      .userAccountContext = household,
      .capitalLossCarryforward = facts.capitalLossCarryforward,
      .stateCapitalLossCarryforward = facts.stateCapitalLossCarryforward,
  });
  // Set in place: withIrmaaLookback would copy the whole context once more for every tax year.
  context.irmaaLookback = facts.irmaaLookback;
  return context;
}

TaxFilingStatus filingStatusForHousehold(const std::optional<UserAccountContext>& household, TaxFilingStatus status) {
  if (household && household->users.size() == 1 && status == TaxFilingStatus::marriedFilingJointly) {
    return TaxFilingStatus::single;
  }
  return status;
}

}  // namespace kestrova::engine
