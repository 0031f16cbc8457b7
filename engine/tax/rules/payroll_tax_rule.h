#pragma once

#include <optional>

#include "engine/base/json.h"
#include "engine/tax/payroll_tax_contribution_type.h"
#include "engine/tax/rules/tax_rule_reading.h"

namespace kestrova::engine {

// One payroll tax on wages.
struct PayrollTaxComponentRule {
  double rate = 0;
  std::optional<double> wageBase;         // none = no wage cap
  std::optional<double> additionalRate;   // the extra rate on wages above the status's threshold
  TaxStatusAmountMap thresholdsByStatus;  // the thresholds of `additionalRate`

  static PayrollTaxComponentRule fromJson(const Json& object);
  Json toJson() const;
};

// The payroll taxes of a pack (`payroll`).
struct PayrollTaxRule {
  std::optional<PayrollTaxComponentRule> socialSecurity;
  std::optional<PayrollTaxComponentRule> medicare;

  static PayrollTaxRule fromJson(const Json& object);
  Json toJson() const;
};

}  // namespace kestrova::engine
