#pragma once

#include <vector>

#include "engine/base/json.h"
#include "engine/state/tax_filing_status.h"
#include "engine/tax/rules/tax_liability_method.h"
#include "engine/tax/rules/tax_rule_reading.h"

namespace kestrova::engine {

// The alternative minimum tax (`amt`).
struct AlternativeMinimumTaxRule {
  static constexpr double defaultExemptionPhaseoutRate = 0.25;

  TaxStatusAmountMap exemptionAmountsByStatus;
  TaxStatusAmountMap exemptionPhaseoutThresholdsByStatus;
  std::vector<TaxBracket> incomeBrackets;
  double exemptionPhaseoutRate = defaultExemptionPhaseoutRate;

  // Both throw StateError when the pack gives the status nothing.
  double exemptionAmountFor(TaxFilingStatus status) const;
  double exemptionPhaseoutThresholdFor(TaxFilingStatus status) const;

  static AlternativeMinimumTaxRule fromJson(const Json& object);
  Json toJson() const;
};

}  // namespace kestrova::engine
