#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

#include "engine/simulation/simulation_run_assignment.h"

namespace kestrova::engine {

// The batches of one simulation, each run made by the worker that claims it first. A batch's
// worker claims its own runs in order; once it has none left it claims the others' unclaimed runs
// from their ends, so that a worker held back by dearer runs or by a busy core hands its last runs
// to one that would otherwise wait. Every run is claimed once. Safe to use from every worker at once.
class SimulationRunClaims {
 public:
  explicit SimulationRunClaims(std::vector<std::vector<SimulationRunAssignment>> batches);

  // True, once, for the first caller for the run at `position` of batch `batch`.
  bool claim(size_t batch, size_t position);
  // A run of another batch than `ownBatch` that nobody has claimed, now claimed: the last one of
  // the first such batch after `ownBatch`. None when every run is claimed.
  const SimulationRunAssignment* claimLeftover(size_t ownBatch);

 private:
  std::vector<std::vector<SimulationRunAssignment>> batches_;
  // One flag per run, batch after batch; a batch's flags start at its offset.
  std::vector<size_t> offsets_;
  std::vector<std::atomic<bool>> claimed_;
};

}  // namespace kestrova::engine
