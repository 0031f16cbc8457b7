#pragma once

#include <optional>
#include <vector>

#include "engine/simulation/simulation_criterion_config.h"

namespace kestrova::app {

// The success criteria of a simulation: never running out of funds ("survival"), and, with a
// floor, ending at or above it in today's money ("terminal-net-worth").
std::vector<engine::SimulationCriterionConfig> terminalNetWorthCriteria(std::optional<double> floor);

}  // namespace kestrova::app
