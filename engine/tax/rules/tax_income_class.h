#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/json.h"
#include "engine/tax/rules/tax_base_sources.h"
#include "engine/tax/rules/tax_liability_method.h"
#include "engine/tax/rules/tax_value_rule.h"

namespace kestrova::engine {

// One named slice of a state's taxable income with its own tax method. The detail keys name
// the report entries of the slice's taxable amount and tax.
struct TaxIncomeClassRule {
  std::string name;
  TaxValueRule amount;
  TaxLiabilityMethod liabilityMethod;
  std::string taxableDetail;
  std::string taxDetail;
  TaxIncomeClassReporting reporting = TaxIncomeClassReporting::separate;

  static TaxIncomeClassRule fromJson(const Json& object, std::string_view path);
  Json toJson() const;
};

// The income classes of a state pipeline; what the classes leave over is taxed at `baseRate`.
struct TaxIncomeClassSchedule {
  double baseRate = 0;
  std::string residualTaxableDetail;
  std::string residualTaxDetail;
  std::vector<TaxIncomeClassRule> classes;

  static TaxIncomeClassSchedule fromJson(const Json& object);
  Json toJson() const;
};

}  // namespace kestrova::engine
