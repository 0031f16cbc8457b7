// TEMPORARY: stands in for the worker's side until it is built (see
// simulation_worker_entry_points.h): its two entry points, and the detail spec's check, which the
// engine calls.
#include <string>

#include "engine/base/errors.h"
#include "engine/simulation/simulation_worker_entry_points.h"

namespace kestrova::engine {

std::vector<SimulationRunResult> runSimulationWorkerBatch(const SimulationWorkerPayload&) {
  throw UnsupportedError("The simulation worker is not built yet");
}

SimulationRunResult runSimulationWorker(const SimulationWorkerPayload&, const SimulationRunSpec&) {
  throw UnsupportedError("The simulation worker is not built yet");
}

void SimulationRunDetailSpec::validate() const {
  if (runIndex < 0) {
    throw ArgumentError("simulation.detail.runIndex must be non-negative, got " + std::to_string(runIndex));
  }
}

}  // namespace kestrova::engine
