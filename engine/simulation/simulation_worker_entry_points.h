#pragma once

// TEMPORARY: the worker's two entry points, declared here until simulation_worker.h declares
// them; then this header and simulation_worker_entry_points_pending.cpp go.

#include <vector>

#include "engine/simulation/simulation_run_result.h"
#include "engine/simulation/simulation_run_spec.h"
#include "engine/simulation/simulation_worker_payload.h"

namespace kestrova::engine {

std::vector<SimulationRunResult> runSimulationWorkerBatch(const SimulationWorkerPayload& payload);
SimulationRunResult runSimulationWorker(const SimulationWorkerPayload& payload, const SimulationRunSpec& spec);

}  // namespace kestrova::engine
