#pragma once

#include <cstdint>
#include <optional>

#include "app/shaping/verdict.h"
#include "engine/simulation/simulation_result.h"

namespace kestrova::ui {

// How often the simulated futures keep money to the end, against the success-rate target (a
// fraction; texts show it as a whole percent).
app::Verdict simulationVerdictFor(const engine::SimulationResult* result, double target);

// The runs that failed with an error instead of running to their end or running out of money.
int64_t erroredRunCount(const engine::SimulationResult& result);

// The runs that ran short of money or failed with an error.
int64_t depletedRunCount(const engine::SimulationResult& result);

// The earliest year in which one of those runs ended; none when no run ran out.
std::optional<int64_t> earliestDepletionYear(const engine::SimulationResult& result);

}  // namespace kestrova::ui
