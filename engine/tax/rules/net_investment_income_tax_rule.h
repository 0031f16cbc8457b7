#pragma once

#include "engine/base/json.h"
#include "engine/tax/rules/tax_rule_reading.h"

namespace kestrova::engine {

// The net investment income tax (`niit`).
struct NetInvestmentIncomeTaxRule {
  double rate = 0;
  TaxStatusAmountMap thresholdsByStatus;

  static NetInvestmentIncomeTaxRule fromJson(const Json& object);
  Json toJson() const;
};

}  // namespace kestrova::engine
