#pragma once

#include <cstdint>
#include <optional>

#include "engine/base/json.h"
#include "engine/simulation/simulation_run_params.h"

namespace kestrova::engine {

// One run of a simulation as the scenario factory makes it: its position in the scenario, its
// seed (none for an unseeded run) and the factory's parameters for it (an object; empty for
// deterministic and random runs).
struct SimulationRunAssignment {
  int64_t runIndex = 0;
  std::optional<int64_t> seed;
  SimulationRunParams runParams;

  // "runIndex" always, "seed" only when set, "runParams" only when not empty.
  Json toJson() const;
  // The worker's reading: anything but an object reads as {}, a missing index as 0, a number
  // is truncated; TypeError for a present value of the wrong kind.
  static SimulationRunAssignment fromJson(const Json& json);
};

// The run to re-run in detail: the same three fields.
struct SimulationRunDetailRequest {
  int64_t runIndex = 0;
  std::optional<int64_t> seed;
  SimulationRunParams runParams;

  // ArgumentError "simulation.detail.runIndex must be non-negative, got <index>".
  void validate() const;
  Json toJson() const;
  SimulationRunAssignment asRunAssignment() const { return {runIndex, seed, runParams}; }
};

}  // namespace kestrova::engine
