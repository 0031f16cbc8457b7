#include "engine/tax/tax_context.h"

#include <utility>

namespace kestrova::engine {
namespace {

template <typename T>
void replaceIfGiven(T& field, const std::optional<T>& value) {
  if (value) field = *value;
}

template <typename T>
void replaceIfGiven(std::optional<T>& field, const std::optional<T>& value) {
  if (value) field = value;
}

}  // namespace

TaxContext::TaxContext(TaxFilingStatus filingStatus, TaxResidency residency, std::optional<int64_t> taxYear,
                       double taxInflationRate)
    : taxYear(taxYear),
      residency(std::move(residency)),
      filingStatus(filingStatus),
      taxInflationRate(taxInflationRate) {}

TaxContext TaxContext::fromUserAccountContext(const UserAccountContext& household) {
  TaxResidency residency{household.countryCode, household.stateCode, household.localityCode};
  TaxContext context(household.filingStatus(), residency.normalized());
  context.userAccountContext = household;
  return context;
}

TaxContext TaxContext::copyWith(const TaxContextPatch& patch) const {
  TaxContext copy = *this;
  replaceIfGiven(copy.taxYear, patch.taxYear);
  replaceIfGiven(copy.residency, patch.residency);
  replaceIfGiven(copy.filingStatus, patch.filingStatus);
  replaceIfGiven(copy.perUserRetirementContributions, patch.perUserRetirementContributions);
  replaceIfGiven(copy.taxInflationRate, patch.taxInflationRate);
  replaceIfGiven(copy.taxInflationFactor, patch.taxInflationFactor);
  replaceIfGiven(copy.taxInflationBaseYear, patch.taxInflationBaseYear);
  replaceIfGiven(copy.userAccountContext, patch.userAccountContext);
  replaceIfGiven(copy.irmaaLookback, patch.irmaaLookback);
  replaceIfGiven(copy.capitalLossCarryforward, patch.capitalLossCarryforward);
  replaceIfGiven(copy.stateCapitalLossCarryforward, patch.stateCapitalLossCarryforward);
  return copy;
}

TaxContext TaxContext::withIrmaaLookback(std::optional<IrmaaLookback> lookback) const {
  TaxContext copy = *this;
  copy.irmaaLookback = std::move(lookback);
  return copy;
}

}  // namespace kestrova::engine
