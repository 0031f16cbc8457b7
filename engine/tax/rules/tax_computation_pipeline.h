#pragma once

#include <optional>
#include <vector>

#include "engine/base/json.h"
#include "engine/tax/rules/tax_adjustment_rule.h"
#include "engine/tax/rules/tax_base_sources.h"
#include "engine/tax/rules/tax_income_class.h"

namespace kestrova::engine {

// A state's tax as a computation: a starting base taken from the federal figures, lists of
// adjustments and optional income classes. The default value is the empty pipeline.
struct TaxComputationPipeline {
  TaxBaseSource startingBase = TaxBaseSource::ordinaryPlusPreferential;
  std::vector<TaxAdjustmentRule> subtractions;
  std::vector<TaxAdjustmentRule> deductions;
  std::vector<TaxAdjustmentRule> exemptions;
  std::vector<TaxAdjustmentRule> addbacks;
  std::vector<TaxAdjustmentRule> credits;
  std::vector<TaxAdjustmentRule> surtaxes;
  std::optional<TaxIncomeClassSchedule> incomeClasses;

  // Keys other than those of the pipeline are ignored.
  static TaxComputationPipeline fromJson(const Json& object);
  Json toJson() const;
};

}  // namespace kestrova::engine
