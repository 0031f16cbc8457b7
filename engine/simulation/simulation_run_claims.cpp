/*
 * Hands out runs through one atomic flag per run, kept in a flat array beside the batches. Batches
 * and offsets stay unchanged after construction, so the flags are the only state that workers
 * contend for.
 */
#include "engine/simulation/simulation_run_claims.h"

#include <utility>

namespace kestrova::engine {

namespace {

size_t runCount(const std::vector<std::vector<SimulationRunAssignment>>& batches) {
  size_t count = 0;
  for (const std::vector<SimulationRunAssignment>& batch : batches) count += batch.size();
  return count;
}

}  // namespace

// The flags are counted from batches_ because the parameter has been moved from by then, so
// batches_ must stay declared before claimed_.
SimulationRunClaims::SimulationRunClaims(std::vector<std::vector<SimulationRunAssignment>> batches)
    : batches_(std::move(batches)), claimed_(runCount(batches_)) {
  size_t offset = 0;
  for (const std::vector<SimulationRunAssignment>& batch : batches_) {
    offsets_.push_back(offset);
    offset += batch.size();
  }
}

bool SimulationRunClaims::claim(size_t batch, size_t position) {
  // Batches of 3, 2 and 2 runs have offsets 0, 3 and 5, so position 1 of batch 2 is flag 6.
  std::atomic<bool>& flag = claimed_[offsets_[batch] + position];
  // A plain read first: a run already taken costs no write to a line other workers read.
  return !flag.load(std::memory_order_relaxed) && !flag.exchange(true, std::memory_order_relaxed);
}

const SimulationRunAssignment* SimulationRunClaims::claimLeftover(size_t ownBatch) {
  for (size_t step = 1; step < batches_.size(); ++step) {
    const size_t batch = (ownBatch + step) % batches_.size();
    // Testing before the decrement skips an empty batch and keeps the unsigned position from
    // wrapping.
    for (size_t position = batches_[batch].size(); position-- > 0;) {
      if (claim(batch, position)) return &batches_[batch][position];
    }
  }
  return nullptr;
}

}  // namespace kestrova::engine
