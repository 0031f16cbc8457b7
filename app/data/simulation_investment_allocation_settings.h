#pragma once

#include "engine/base/json.h"
#include "engine/simulation/simulation_investment_allocation_override.h"

namespace kestrova::app {

// One stock, bond and cash mix, as fractions of the portfolio, that a simulation may put in
// place of every investment account's allocation. Not checked here: the simulation rejects a
// mix that does not sum to 1.
struct SimulationInvestmentAllocationSettings {
  double stock = 0;
  double bond = 0;
  double cash = 0;

  // The mix used when the override is on and none is stored.
  static SimulationInvestmentAllocationSettings fallback() { return {.stock = 0.6, .bond = 0.3, .cash = 0.1}; }

  // Missing or null fractions are 0; TypeError for one that is not a number.
  static SimulationInvestmentAllocationSettings fromJson(const engine::Json& json);
  // {"stock", "bond", "cash"}.
  engine::Json toJson() const;
  engine::SimulationInvestmentAllocationOverride toEngineOverride() const;
};

}  // namespace kestrova::app
