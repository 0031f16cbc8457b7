#pragma once

#include <optional>

#include "engine/base/json.h"
#include "engine/state/tax_filing_status.h"
#include "engine/tax/rules/tax_rule_reading.h"

namespace kestrova::engine {

// How much of the Social Security benefits is taxed (`social_security_taxability`).
struct SocialSecurityTaxabilityRule {
  TaxStatusAmountMap tier1ThresholdsByStatus;
  TaxStatusAmountMap tier2ThresholdsByStatus;
  double tier1InclusionRate = 0;
  double tier2InclusionRate = 0;

  std::optional<double> tier1ThresholdFor(TaxFilingStatus status) const;
  std::optional<double> tier2ThresholdFor(TaxFilingStatus status) const;

  // The taxable part of the year's `benefits` at a provisional income; 0 when the status has
  // no thresholds.
  double taxableAmount(TaxFilingStatus status, double benefits, double provisionalIncome) const;

  static SocialSecurityTaxabilityRule fromJson(const Json& object);
  Json toJson() const;
};

}  // namespace kestrova::engine
