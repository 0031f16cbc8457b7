#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace kestrova::engine {

// Runs one worker's batch of runs of one plan: the schedule the first run drains is replayed by
// the others. Sharing ends and the stored schedule is dropped when the batch ends, also when it
// fails (the error is passed on).
void runSimulationWorkerBatch(const std::function<void()>& runBatch);

// Runs one simulation run. With a seed the worker's shared random source follows it for the run
// and is unseeded again afterwards, also when the run fails; without one it is left alone.
void runSimulationWorkerWithShared(std::optional<int64_t> seed, const std::function<void()>& run);

}  // namespace kestrova::engine
