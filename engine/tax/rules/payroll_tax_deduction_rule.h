#pragma once

#include <vector>

#include "engine/base/json.h"
#include "engine/tax/payroll_tax_contribution_type.h"

namespace kestrova::engine {

// A state deduction of the payroll taxes each member paid, capped per person.
struct PayrollTaxDeductionRule {
  bool enabled = true;
  std::vector<PayrollTaxContributionType> components;  // distinct, in document order
  double capPerPerson = 0;

  static PayrollTaxDeductionRule fromJson(const Json& object);
  Json toJson() const;
};

}  // namespace kestrova::engine
