#pragma once

#include <vector>

#include "engine/base/json.h"
#include "engine/tax/rules/tax_adjustment_rule.h"
#include "engine/tax/rules/tax_base_sources.h"

namespace kestrova::engine {

// A locality's tax as a computation over a starting base taken from the state or federal
// figures.
struct LocalTaxPipeline {
  LocalTaxBaseSource startingBase = LocalTaxBaseSource::stateTaxableIncome;
  std::vector<TaxAdjustmentRule> subtractions;
  std::vector<TaxAdjustmentRule> exemptions;
  std::vector<TaxAdjustmentRule> credits;

  // Any key beyond the pipeline's own is refused, before anything else is read.
  static LocalTaxPipeline fromJson(const Json& object);
  Json toJson() const;
};

}  // namespace kestrova::engine
