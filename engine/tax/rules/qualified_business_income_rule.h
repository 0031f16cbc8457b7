#pragma once

#include "engine/base/json.h"
#include "engine/tax/rules/tax_rule_reading.h"

namespace kestrova::engine {

// The qualified business income deduction (`qbi`).
struct QualifiedBusinessIncomeRule {
  double deductionRate = 0;  // greater than 0, at most 1
  TaxStatusAmountMap taxableIncomeThresholdsByStatus;
  TaxStatusAmountMap phaseInRangesByStatus;

  static QualifiedBusinessIncomeRule fromJson(const Json& object);
  Json toJson() const;
};

}  // namespace kestrova::engine
