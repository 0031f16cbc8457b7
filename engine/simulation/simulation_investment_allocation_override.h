#pragma once

#include "engine/base/json.h"

namespace kestrova::engine {

// Fractions of stock, bond and cash that replace the allocation of every investment account
// for one simulation.
struct SimulationInvestmentAllocationOverride {
  double stock = 0;
  double bond = 0;
  double cash = 0;

  // Checks the keys, reads the three fractions, then validates. Throws ArgumentError.
  static SimulationInvestmentAllocationOverride fromJson(const Json& json);
  // Throws ArgumentError for a negative fraction or fractions that do not sum to 1 within
  // 0.0001.
  void validate() const;
  Json toJson() const;
};

}  // namespace kestrova::engine
