#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/base/json.h"
#include "engine/simulation/simulation_metrics.h"
#include "engine/simulation/simulation_run_result.h"
#include "engine/simulation/simulation_scenario.h"

namespace kestrova::engine {

// The answer to a simulation request: its runs in run order and what they add up to.
struct SimulationResult {
  std::string resultId;
  SimulationScenario scenario;
  DateTime runDate;
  SimulationMetrics metrics;
  std::vector<SimulationRunResult> runResults;
  // The base seed a resampled-history simulation used.
  std::optional<int64_t> resolvedBaseSeed;

  Json toJson() const;
};

}  // namespace kestrova::engine
