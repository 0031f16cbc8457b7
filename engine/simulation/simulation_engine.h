#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "engine/plan/financial_plan.h"
#include "engine/simulation/simulation_base_seed.h"
#include "engine/simulation/simulation_diagnostic_log.h"
#include "engine/simulation/simulation_progress.h"
#include "engine/simulation/simulation_request.h"
#include "engine/simulation/simulation_result.h"
#include "engine/simulation/simulation_run_assignment.h"
#include "engine/simulation/simulation_run_result.h"
#include "engine/simulation/simulation_worker.h"
#include "engine/simulation/simulation_worker_payload.h"
#include "engine/state/current_financial_state.h"
#include "engine/state/user_account_context.h"

namespace kestrova::engine {

// What a simulation runs with besides the plan, the state and the request.
struct SimulationRunOptions {
  std::optional<UserAccountContext> household;
  std::optional<std::string> taxRulePackBaseDirectory;
  std::optional<std::string> historicalDatasetBaseDirectory;
  // Called with the started event, then once per finished run with the count so far, in order,
  // from whichever thread finished the run; never twice at once.
  std::function<void(const SimulationProgressEvent&)> onProgress;
  // A requested stop ends every worker before its next run; the simulation then throws
  // SimulationCancelled.
  std::stop_token stopToken;
};

// A worker's two entry points, as the engine calls them.
using SimulationWorkerBatch = std::function<std::vector<SimulationRunResult>(const SimulationWorkerPayload&)>;
using SimulationWorkerRun =
    std::function<SimulationRunResult(const SimulationWorkerPayload&, const SimulationRunAssignment&)>;

// What the engine works with. The defaults are the real ones; tests put in their own.
struct SimulationEngineCollaborators {
  SimulationBaseSeedSource baseSeedSource = secureSimulationBaseSeed;
  SimulationWorkerBatch runBatch = runSimulationWorkerBatch;
  SimulationWorkerRun runOne = runSimulationWorker;
  // Where the scenario factory's diagnostic lines go; nowhere by default.
  SimulationDiagnosticLog diagnosticLog;
};

// Runs a plan many times as a simulation request asks and adds the runs up. Holds only its
// collaborators: one engine may run any number of simulations at once, from any thread.
class SimulationEngine {
 public:
  explicit SimulationEngine(SimulationEngineCollaborators collaborators = {});

  // The engine with the real collaborators.
  static const SimulationEngine& defaultEngine();

  // Validates the request, prepares the plan (date anchors, runtime horizon), works out the seeds
  // and runs the request's runs on worker threads (or on this thread for the in-process model or a
  // single worker), then puts them in run order and aggregates them. Returns when every worker has
  // ended. Throws the request's and the run assignments' errors, and the ArgumentError of a plan
  // already over when the runs start (requirePlanEndsAfterRunStart), before any run starts, the
  // first error of a worker (in batch order) once all have ended, and SimulationCancelled after a stop.
  SimulationResult run(const FinancialPlanPtr& plan, const CurrentFinancialState& state,
                       const SimulationRequest& request, const SimulationRunOptions& options = {}) const;

  // Runs one run again, on this thread, keeping its snapshots, summaries and yearly net worth:
  // the SimulationRunDetailRequest's seed and run parameters are used as they are.
  SimulationRunResult runDetail(const FinancialPlanPtr& plan, const CurrentFinancialState& state,
                                const SimulationRequest& request, const SimulationRunDetailRequest& detailRequest,
                                const SimulationRunOptions& options = {}) const;

  // How many workers share the runs: 1 for the in-process model or at most one requested, else
  // the requested number capped by the scenario's "parallelismCap" (a number of 1 or more, cut to
  // a whole one), 5 without a cap.
  static int64_t resolveEffectiveParallelism(SimulationExecutionModel model, int64_t requested,
                                             const SimulationScenario& scenario);

 private:
  SimulationEngineCollaborators collaborators_;
};

// Deals the runs round robin over min(workers, runs) batches, keeping their order in each.
std::vector<std::vector<SimulationRunAssignment>> buildPayloadBatches(
    const std::vector<SimulationRunAssignment>& assignments, int64_t workers);

}  // namespace kestrova::engine
