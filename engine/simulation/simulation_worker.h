#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/base/shared_random_source.h"
#include "engine/simulation/simulation_run_assignment.h"
#include "engine/simulation/simulation_run_result.h"
#include "engine/simulation/simulation_worker_payload.h"

namespace kestrova::engine {

// Makes the payload's runs in order on the calling thread; stops before the next run when a stop
// is requested, and calls the payload's runFinished after each run, completed or failed. With run
// claims, it skips its runs another worker has claimed and then makes the other batches' unclaimed
// runs, and hands back what it made in the order it made it.
// Each run's generators are built from the payload's scenario and the run's runAssignment; a run the plan
// runner cannot finish (its set-up included) comes back as a failed run. Throws, ending the
// batch, for a request or scenario the runs cannot be built from: the criteria's and the combos'
// ArgumentErrors, a random generator in a deterministic scenario, a resampled-history run without
// its seed or dataset window, and the dataset files' errors.
std::vector<SimulationRunResult> runSimulationWorkerBatch(const SimulationWorkerPayload& payload);
// Makes one run with every output the payload's request keeps; the summaries as records.
// Throws as a batch does.
SimulationRunResult runSimulationWorker(const SimulationWorkerPayload& payload,
                                        const SimulationRunAssignment& runAssignment);

// Runs one simulation run. With a seed the worker's shared random source follows it for the run
// and is unseeded again afterwards, also when the run fails; without one it is left alone.
void withRunSeed(SharedRandomSource& random, std::optional<int64_t> seed, const std::function<void()>& run);

}  // namespace kestrova::engine
