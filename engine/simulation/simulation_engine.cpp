/*
 * Runs a simulation from request to result. SimulationEngine::run checks the request, prepares the
 * plan, settles the base seed and has the scenario factory build one assignment per run; the runs
 * then go to the batch collaborator, on the calling thread or dealt to several threads, and come
 * back sorted by index for the metrics. Threads share the plan, state and request read-only and
 * meet only in the run claims, the progress counter and the stop source. runDetail repeats a
 * single run with full detail and skips seeds, assignments and metrics.
 */
#include "engine/simulation/simulation_engine.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/base/errors.h"
#include "engine/plan/anchor_resolution.h"
#include "engine/runner/schedule/plan_run_window.h"
#include "engine/simulation/historical_dataset_folder.h"
#include "engine/simulation/simulation_aggregator.h"
#include "engine/simulation/simulation_cancelled.h"
#include "engine/simulation/simulation_scenario_factory.h"
#include "engine/simulation/state_with_allocation_override.h"

namespace kestrova::engine {

namespace {

// The most workers a simulation gets when its scenario sets no usable cap.
constexpr int64_t defaultParallelismCap = 5;

// A number whose whole part is 1 or more, as that whole part (capped at `ceiling`); none otherwise.
std::optional<int64_t> positiveWholePart(const std::optional<double>& value, int64_t ceiling) {
  if (!value) return std::nullopt;
  const double whole = std::trunc(*value);
  if (whole < 1) return std::nullopt;
  // The comparison comes before the cast, so that a number too large for int64_t is never
  // converted. With a ceiling of 8, 2.9 gives 2, 1e30 gives 8 and 0.5 has already given none.
  return whole >= static_cast<double>(ceiling) ? ceiling : static_cast<int64_t>(whole);
}

const UserAccountContext* householdOf(const SimulationRunOptions& options) {
  // Points into `options`, so it is valid only as long as they are.
  return options.household ? &*options.household : nullptr;
}

// The plan every run uses: anchored dates resolved, then ending where the household's runtime
// horizon ends. A plan already over when the runs start is refused as a deterministic run refuses it.
FinancialPlanPtr preparePlan(const FinancialPlanPtr& plan, const CurrentFinancialState& state,
                             const SimulationRunOptions& options) {
  FinancialPlanPtr prepared =
      resolvePlanRuntimeHorizon(resolveDateAnchors(plan, householdOf(options)), householdOf(options));
  requirePlanEndsAfterRunStart(prepared->endDate, state.currentDate);
  return prepared;
}

// The payload parts every worker of one simulation shares read-only, without run assignments.
SimulationWorkerPayload sharedPayload(FinancialPlanPtr plan, const CurrentFinancialState& state,
                                      const SimulationRequest& request, const SimulationRunOptions& options) {
  // The state and the request are copied once into shared constant objects, so the payload copies
  // that runParallel makes for its workers only share them. Callers fill in the assignments, and
  // runParallel also the claims and the batch index.
  return SimulationWorkerPayload{
      .plan = std::move(plan),
      .currentFinancialState = std::make_shared<const CurrentFinancialState>(
          withInvestmentAllocationOverride(state, request.investmentAllocationOverride)),
      .request = std::make_shared<const SimulationRequest>(request),
      .userContext = options.household,
      .taxRulePackBaseDirectory = options.taxRulePackBaseDirectory,
      .historicalDatasetBaseDirectory = options.historicalDatasetBaseDirectory,
      .runAssignments = {},
      .runClaims = {},
      .batchIndex = 0,
      .collectExecutionDiagnostics = false,
      .runFinished = {},
      .stopToken = options.stopToken,
  };
}

// Counts finished runs and reports each count, one at a time, so that the caller sees 1, 2, ...
// in order whichever worker finished the run.
class RunCompletionCounter {
 public:
  RunCompletionCounter(const std::function<void(const SimulationProgressEvent&)>& onProgress, int64_t totalRuns)
      : onProgress_(onProgress), totalRuns_(totalRuns) {}

  void runFinished() {
    // The callback is called under the lock, since counting alone would let two workers report
    // their counts in the wrong order. A slow callback therefore holds up other workers that
    // finish a run.
    const std::lock_guard lock(mutex_);
    ++completed_;
    onProgress_(SimulationRunCompletedEvent{completed_, totalRuns_});
  }

 private:
  // A reference, not a copy: the caller's options must outlive the counter.
  const std::function<void(const SimulationProgressEvent&)>& onProgress_;
  const int64_t totalRuns_;
  std::mutex mutex_;
  int64_t completed_ = 0;
};

// Runs each batch on its own thread, a worker that is done taking over the runs the others have
// not started, and gives every worker's results, worker after worker. A failed batch asks the
// others to stop; once every thread has ended, the first failure in batch order is thrown.
std::vector<SimulationRunResult> runParallel(const SimulationWorkerPayload& shared,
                                             std::vector<std::vector<SimulationRunAssignment>> batches,
                                             const SimulationWorkerBatch& runBatch) {
  // Separate from the caller's token, so that a failed batch can stop the others without looking
  // like a cancellation: run() asks only the caller's token.
  std::stop_source stopAll;
  // If the caller has already asked to stop, the callback runs right here and the workers start
  // with a stop request in place.
  const std::stop_callback forwardCallerStop(shared.stopToken, [&stopAll] { stopAll.request_stop(); });
  // Sized before any thread starts, so each worker writes only to its own slot and needs no lock.
  std::vector<std::vector<SimulationRunResult>> results(batches.size());
  std::vector<std::exception_ptr> errors(batches.size());
  // Must be made before the loop below moves the batches out.
  const auto claims = std::make_shared<SimulationRunClaims>(batches);
  {
    // The threads are joined when this scope ends; only then may the results and errors be read.
    std::vector<std::jthread> workers;
    workers.reserve(batches.size());
    try {
      for (size_t i = 0; i < batches.size(); ++i) {
        SimulationWorkerPayload payload = shared;
        payload.runAssignments = std::move(batches[i]);
        payload.runClaims = claims;
        payload.batchIndex = i;
        payload.stopToken = stopAll.get_token();
        // Each thread owns its payload, while what it captures by reference belongs to this
        // function and outlives the joined threads.
        workers.emplace_back([&results, &errors, &stopAll, &runBatch, i, payload = std::move(payload)] {
          // An exception that left the thread's function would end the whole process, so it is
          // kept and thrown again on the calling thread.
          try {
            results[i] = runBatch(payload);
          } catch (...) {
            errors[i] = std::current_exception();
            stopAll.request_stop();
          }
        });
      }
    } catch (...) {
      stopAll.request_stop();
      throw;  // the threads already started are joined on the way out
    }
  }
  for (const std::exception_ptr& error : errors) {
    if (error) std::rethrow_exception(error);
  }
  std::vector<SimulationRunResult> all;
  // The outcome is grouped by worker, not sorted by run; run() puts it in order.
  for (std::vector<SimulationRunResult>& batch : results) {
    std::move(batch.begin(), batch.end(), std::back_inserter(all));
  }
  return all;
}

SimulationRequest requestWithDetailRetention(const SimulationRequest& request) {
  SimulationRequest copy = request;
  // The detail request names its run itself, so a selection made for the whole simulation no
  // longer applies.
  copy.runIndexSubset.reset();
  copy.execution = SimulationExecutionOptions{.parallelism = 1,
                                              .executionModel = SimulationExecutionModel::inProcess,
                                              .retainRunSnapshots = true,
                                              .retainRunSummaries = true,
                                              .retainYearlyNetWorth = true,
                                              .precision = request.execution.precision};
  return copy;
}

}  // namespace

SimulationEngine::SimulationEngine(SimulationEngineCollaborators collaborators)
    : collaborators_(std::move(collaborators)) {}

const SimulationEngine& SimulationEngine::defaultEngine() {
  // Built on the first call; the language makes this initialisation thread-safe.
  static const SimulationEngine engine;
  return engine;
}

SimulationResult SimulationEngine::run(const FinancialPlanPtr& plan, const CurrentFinancialState& state,
                                       const SimulationRequest& request, const SimulationRunOptions& options) const {
  request.validate();
  FinancialPlanPtr prepared = preparePlan(plan, state, options);
  // None for scenarios other than resampled history. The call below then passes on the request's
  // own seed, which may be absent too.
  const std::optional<int64_t> resolvedBaseSeed = resolveResampledBaseSeed(request, collaborators_.baseSeedSource);
  const std::vector<SimulationRunAssignment> assignments =
      SimulationScenarioFactory(collaborators_.diagnosticLog)
          .buildRunAssignments(resolvedBaseSeed ? resolvedBaseSeed : request.baseSeed, *prepared,
                               request.runIndexSubset, request.scenario,
                               HistoricalDatasetFolder(options.historicalDatasetBaseDirectory));
  if (assignments.empty()) {
    throw ArgumentError(request.runIndexSubset ? "simulation.runIndexSubset did not select any scenario runs"
                                               : "No run specs were produced for simulation request");
  }
  // Counts the runs actually selected, so a subset of 3 out of 250 reports 3 as its total.
  const auto totalRuns = static_cast<int64_t>(assignments.size());
  if (options.onProgress) options.onProgress(SimulationStartedEvent{totalRuns});

  SimulationWorkerPayload shared = sharedPayload(std::move(prepared), state, request, options);
  // Lives in this frame because the workers call it by reference; they have all ended before it
  // goes. Without a progress callback, runFinished stays empty.
  std::optional<RunCompletionCounter> counter;
  if (options.onProgress) {
    counter.emplace(options.onProgress, totalRuns);
    shared.runFinished = [&counter] { counter->runFinished(); };
  }
  // More workers than runs would be idle: 8 requested for 3 runs become 3.
  const int64_t workers = resolveEffectiveParallelism(
      request.execution.executionModel, std::min(request.execution.parallelism, totalRuns), request.scenario);
  std::vector<SimulationRunResult> runs;
  // A single worker runs on the calling thread, with the caller's own stop token and without
  // claims.
  if (workers <= 1) {
    shared.runAssignments = assignments;
    runs = collaborators_.runBatch(shared);
  } else {
    runs = runParallel(shared, buildPayloadBatches(assignments, workers), collaborators_.runBatch);
  }
  // Checked before the metrics are built, so that a partial set of runs is never summed up. A stop
  // that arrives after the last run still cancels.
  if (options.stopToken.stop_requested()) throw SimulationCancelled();

  // Which worker finished which run depends on timing; sorting by index makes the order of the
  // answer independent of it.
  std::stable_sort(runs.begin(), runs.end(),
                   [](const SimulationRunResult& a, const SimulationRunResult& b) { return a.runIndex < b.runIndex; });
  const DateTime now = DateTime::now();
  SimulationMetrics metrics = SimulationAggregator().buildMetrics(request.percentiles, runs);
  // The metrics are already built at this point, as the runs are moved away here. The reported
  // seed is the resolved one, so it stays empty for other scenarios even if the request names a
  // seed.
  return SimulationResult{
      .resultId = plan->id + "_" + request.scenario.id + "_" + std::to_string(now.millisecondsSinceEpoch()),
      .scenario = request.scenario,
      .runDate = now,
      .metrics = std::move(metrics),
      .runResults = std::move(runs),
      .resolvedBaseSeed = resolvedBaseSeed,
  };
}

SimulationRunResult SimulationEngine::runDetail(const FinancialPlanPtr& plan, const CurrentFinancialState& state,
                                                const SimulationRequest& request,
                                                const SimulationRunDetailRequest& detailRequest,
                                                const SimulationRunOptions& options) const {
  request.validate();
  detailRequest.validate();
  // The plan and state are prepared just as in run(), so that the rerun starts from the same
  // place.
  const SimulationWorkerPayload payload =
      sharedPayload(preparePlan(plan, state, options), state, requestWithDetailRetention(request), options);
  return collaborators_.runOne(payload, detailRequest.asRunAssignment());
}

// With 8 requested in a parallel model, no cap gives 5, a cap of 2.9 gives 2 and a cap of 20 gives
// 8. A cap below 1 counts as none. A scenario can thus go above the default of 5 but not above the
// request.
int64_t SimulationEngine::resolveEffectiveParallelism(SimulationExecutionModel model, int64_t requested,
                                                      const SimulationScenario& scenario) {
  if (model == SimulationExecutionModel::inProcess || requested <= 1) return 1;
  const std::optional<int64_t> cap = positiveWholePart(scenario.factoryParams.parallelismCap(), requested);
  return std::min(requested, cap.value_or(defaultParallelismCap));
}

std::vector<std::vector<SimulationRunAssignment>> buildPayloadBatches(
    const std::vector<SimulationRunAssignment>& assignments, int64_t workers) {
  // No more batches than assignments, so none is empty; a worker count below 1 counts as 1.
  // Without assignments there are no batches and the loop below never divides by zero.
  std::vector<std::vector<SimulationRunAssignment>> batches(
      std::min(static_cast<size_t>(std::max<int64_t>(workers, 1)), assignments.size()));
  // Deals in turn, like cards: 7 assignments for 3 workers become runs 0, 3, 6, then 1, 4, then 2,
  // 5.
  for (size_t i = 0; i < assignments.size(); ++i) batches[i % batches.size()].push_back(assignments[i]);
  return batches;
}

}  // namespace kestrova::engine
