/*
 * Picks the tax treatment of a derived yield from the flags its account type has in the registry,
 * one flag for each kind of yield.
 */
#include "engine/runner/state/derived_yield_treatment.h"

namespace kestrova::engine {
namespace {

TaxTreatment taxableWhen(bool taxable) {
  return taxable ? TaxTreatment::taxable : TaxTreatment::taxFree;
}

}  // namespace

TaxTreatment derivedYieldTreatment(EntityType type, const std::optional<InvestmentAccountType>& accountType,
                                   bool saleGain) {
  // The registry is looked up by account type, so a missing one has to be answered before the
  // look-up, whatever the kind of yield.
  if (!accountType) return TaxTreatment::unknown;
  const InvestmentAccountMeta& meta = InvestmentAccountMetaRegistry::getMeta(*accountType);
  switch (type) {
    case EntityType::dividend: return taxableWhen(meta.isDividendTaxable);
    case EntityType::interest: return taxableWhen(meta.isInterestTaxable);
    // Growth still held is not taxed, whatever the account.
    case EntityType::capitalGain: return taxableWhen(saleGain && meta.isCapitalGainTaxable);
    default: return TaxTreatment::unknown;
  }
}

}  // namespace kestrova::engine
