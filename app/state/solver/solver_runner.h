#pragma once

#include <qcoro/qcorotask.h>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/reactive/providers.h"
#include "app/state/core/engine_data_folders.h"
#include "app/state/financials/current_financial_state_provider.h"
#include "app/state/projection/projection_runner_provider.h"
#include "app/state/solver/solver_worker_protocol.h"
#include "app/workers/worker_pool.h"
#include "engine/solver/solver_cancellation_token.h"
#include "engine/solver/solver_progress_event.h"
#include "engine/solver/solver_request.h"
#include "engine/solver/solver_result.h"

namespace kestrova::app {

// What one solve runs on. The worker gets these as shared immutable values and hands back a
// result of its own.
struct SolverExecutionInput {
  engine::SolverRequest request;
  // The prepared source plan; null for a question on quick inputs.
  engine::FinancialPlanPtr plan;
  CurrentFinancialStatePtr state;
  // May be null.
  HouseholdPtr household;
};

// The input with the engine's data folders: everything a worker solves with.
struct SolverWorkerArgs {
  SolverExecutionInput input;
  std::optional<std::string> taxRulePackBaseDirectory;
  std::optional<std::string> historicalDatasetBaseDirectory;
};

// One running solve. Main thread only.
class SolverRunHandle {
 public:
  using ProgressListener = std::function<void(const engine::SolverProgressEvent&)>;

  virtual ~SolverRunHandle() = default;
  // The progress events that arrive from now on go to `listener`; an empty listener ends the
  // subscription.
  virtual void listen(ProgressListener listener) = 0;
  // The answer, or the failure of the solve.
  virtual QCoro::Task<engine::SolverResult> result() = 0;
  // Asks the solve to finish early with the best answer found so far.
  virtual QCoro::Task<> stop() = 0;
};

using SolverRunHandlePtr = std::shared_ptr<SolverRunHandle>;

// Starts one solve on a worker; the handle comes as soon as the worker runs.
using SolverRunner = std::function<QCoro::Task<SolverRunHandlePtr>(SolverExecutionInput)>;

// The body of a long-lived solver worker: sends the control message first, then progress, then
// one done or error message. The token is cancelled when the application sends "cancel".
using SolverWorkerSend = std::function<void(SolverWorkerMessage)>;
using SolverWorkerEntry =
    std::function<void(const SolverWorkerArgs&, const engine::SolverCancellationToken&, const SolverWorkerSend&)>;

// The engine's solve as such a body.
void solverWorkerEntry(const SolverWorkerArgs& args, const engine::SolverCancellationToken& token,
                       const SolverWorkerSend& send);

// Deterministic questions run on a one-shot worker of `pool` without progress and cannot be
// stopped; success-rate questions on a long-lived worker running `entry`, with progress and
// cancellation. A worker that ends without a result fails after a grace of 10 milliseconds
// with "Solver isolate exited before returning a result.".
SolverRunner isolateSolverRunner(EngineDataFolders folders, SolverWorkerEntry entry = solverWorkerEntry,
                                 workers::WorkerPool& pool = workers::sharedWorkerPool());

extern const reactive::Provider<SolverRunner> solverRunnerProvider;

}  // namespace kestrova::app
