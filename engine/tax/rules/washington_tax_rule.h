#pragma once

#include <cstdint>

#include "engine/base/json.h"

namespace kestrova::engine {

// Washington's capital-gains tax (with its extra rate above a threshold) and its income tax,
// each with the year from which its deduction or tax applies.
struct WashingtonTaxRule {
  double capitalGainDeduction = 0;
  int64_t deductionYear = 0;
  double capitalGainRate = 0;
  double additionalCapitalGainRate = 0;
  double additionalCapitalGainThreshold = 0;
  int64_t incomeTaxStartYear = 0;
  double incomeTaxRate = 0;
  double incomeTaxDeduction = 0;

  // All eight keys are required and checked in the order of the fields.
  static WashingtonTaxRule fromJson(const Json& object);
  Json toJson() const;
};

}  // namespace kestrova::engine
