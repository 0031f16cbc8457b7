#pragma once

#include <optional>

#include "engine/simulation/simulation_investment_allocation_override.h"
#include "engine/state/current_financial_state.h"

namespace kestrova::engine {

// The state a simulation runs from: unchanged without an override; with one, every investment
// account, in order, rebuilt from its balance with the override's stock, bond and cash fractions
// (each kind only when its fraction is above 0). An account given by balance and allocation keeps
// its cost basis, whether that was explicit and its holdings' frequency; any other account gets
// no cost basis and quarterly holdings. No account keeps its prior year-end balance.
CurrentFinancialState withInvestmentAllocationOverride(
    const CurrentFinancialState& state, const std::optional<SimulationInvestmentAllocationOverride>& allocation);

}  // namespace kestrova::engine
