#pragma once

#include "engine/base/json.h"
#include "engine/simulation/simulation_request.h"

namespace kestrova::tools {

// Reads a simulation request for the developer driver: the engine's own reader, after a check that
// every object of the request holds only keys the engine reads, so that a misspelt field fails
// instead of being dropped. FormatError naming the field's path and the keys allowed there; then
// the engine reader's errors. The factory's parameters and the assumption overrides are read by
// the scenario factories and are not checked here.
engine::SimulationRequest readSimulationRequest(const engine::Json& document);

}  // namespace kestrova::tools
