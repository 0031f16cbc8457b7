#pragma once

#include "engine/base/json.h"

namespace kestrova::engine {

// The extra tax on retirement distributions taken too early (`early_distribution_tax`).
struct EarlyDistributionTaxRule {
  double rate = 0;  // strictly between 0 and 1

  static EarlyDistributionTaxRule fromJson(const Json& object);
  Json toJson() const;
};

}  // namespace kestrova::engine
