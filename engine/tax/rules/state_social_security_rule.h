#pragma once

#include <string>

#include "engine/base/json.h"
#include "engine/state/tax_filing_status.h"
#include "engine/tax/rules/tax_rule_reading.h"

namespace kestrova::engine {

// How a state treats Social Security benefits. `method` names the computation; which of the
// maps and numbers it uses depends on the method.
struct StateSocialSecurityRule {
  std::string method;
  TaxStatusAmountMap thresholdsByStatus;
  TaxStatusAmountMap phaseoutEndByStatus;
  TaxStatusAmountMap alternateThresholdsByStatus;
  TaxStatusAmountMap alternateMaximumsByStatus;
  double capAboveThreshold = 0;
  double simplifiedPhaseoutStep = 0;
  double simplifiedPhaseoutRate = 0;
  double alternateReductionRate = 0;
  double creditRate = 0;
  double creditPhaseoutRate = 0;

  // The status's threshold, 0 when it has none.
  double thresholdFor(TaxFilingStatus status) const;

  static StateSocialSecurityRule fromJson(const Json& object);
  Json toJson() const;
};

}  // namespace kestrova::engine
