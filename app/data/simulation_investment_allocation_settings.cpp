/*
 * Carries the stock, bond and cash fractions between the stored document, the settings and the
 * engine's override, changing none of them on the way.
 */
#include "app/data/simulation_investment_allocation_settings.h"

#include "engine/base/json_read.h"

namespace kestrova::app {

using engine::Json;
using engine::jsonread::optionalNumber;

// Each fraction defaults on its own, so {"stock": 0.6} reads as 0.6, 0 and 0; the fallback mix is
// not used to fill the gaps.
SimulationInvestmentAllocationSettings SimulationInvestmentAllocationSettings::fromJson(const Json& json) {
  return {.stock = optionalNumber(json, "stock").value_or(0),
          .bond = optionalNumber(json, "bond").value_or(0),
          .cash = optionalNumber(json, "cash").value_or(0)};
}

Json SimulationInvestmentAllocationSettings::toJson() const {
  return {{"stock", stock}, {"bond", bond}, {"cash", cash}};
}

engine::SimulationInvestmentAllocationOverride SimulationInvestmentAllocationSettings::toEngineOverride() const {
  return {.stock = stock, .bond = bond, .cash = cash};
}

}  // namespace kestrova::app
