/*
 * Runs a plan's simulation on request and keeps its result, its progress and the details of single
 * runs. run() collects the draft, its settings, the financial state, the household and the data
 * folders, hands them to a worker and publishes what comes back. It also stores those inputs as
 * the context from which loadRunDetail() later repeats one run, so a detail needs a completed
 * simulation first. The context, the cached details and the published result belong together: a
 * new run or a change of the simulation inputs drops the old ones.
 */
#include "app/state/simulation/plan_simulation_provider.h"

#include <chrono>
#include <iostream>

#include "app/plan/plan_canonical_json.h"
#include "app/plan/plan_run_preparation.h"
#include "app/services/analytics_service.h"
#include "app/state/core/engine_data_folders.h"
#include "app/state/plans/plan_review_provider.h"
#include "app/state/projection/run_inputs.h"
#include "app/workers/error_message.h"
#include "app/workers/long_running_worker.h"
#include "app/workers/worker_pool.h"
#include "engine/api/financial_plan_simulator.h"
#include "engine/base/numbers.h"

namespace kestrova::app {

namespace {

using Clock = std::chrono::steady_clock;

// Shown when resampled mode finds no dataset folder; a test compares the text word for word.
constexpr const char* missingHistoricalData =
    "Historical market data not available. The CPI and financial performance CSVs could not be located on disk "
    "and could not be materialized from app assets. Try a full app restart so bundled assets are reloaded.";

// Seconds with 3 decimals and "s".
std::string elapsedText(Clock::time_point since) {
  // Taken from the steady clock, so a change of the system time cannot distort it. 1,500,000
  // microseconds become "1.500s".
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - since).count();
  return engine::fixedText(static_cast<double>(micros) / 1e6, 3) + "s";
}

// An interval of 12 months reads "interval:12"; an interval mode without a length reads
// "interval:0".
std::string precisionText(const engine::PlanExecutionPrecision& precision) {
  if (precision.mode == engine::PlanExecutionPrecisionMode::real) return "real";
  return "interval:" + std::to_string(precision.intervalMonths.value_or(0));
}

// Diagnostic lines for the developer's console; never the error log.
void printSimulationLine(const std::string& line) {
  std::cerr << line << "\n" << std::flush;
}

// Run count and success rate come from the result, the execution options from the request. The
// total spans the whole run() call including the loading of inputs, while the engine time covers
// the worker alone.
std::string completionLine(const SimulationSettings& settings, const engine::SimulationRequest& request,
                           const engine::SimulationResult& result, const std::string& total,
                           const std::string& engineTime) {
  const auto onOff = [](bool on) { return on ? "on" : "off"; };
  return "[PlanSimulation] completed mode=" + std::string(jsonName(settings.mode)) +
         " scenario=" + request.scenario.id + " runs=" + std::to_string(result.metrics.totalRuns) +
         " successRate=" + engine::fixedText(result.metrics.successRate, 4) +
         " parallelism=" + std::to_string(request.execution.parallelism) +
         " precision=" + precisionText(request.execution.precision) +
         " summaries=" + onOff(request.execution.retainRunSummaries) +
         " yearlyNetWorth=" + onOff(request.execution.retainYearlyNetWorth) + " total=" + total +
         " engine=" + engineTime;
}

// Guards the calls to value() in the draft listener, which has nothing to compare while either
// side is loading or failed.
bool isData(const reactive::AsyncValue<PlanReviewState>& value) {
  return !value.isLoading() && !value.hasError();
}

// Both signatures are dereferenced so that their contents are compared. Settings are compared as
// serialised JSON, so a difference counts when toJson() writes it.
bool sameSimulationInputs(const PlanReviewState& previous, const PlanReviewState& next) {
  return *financialPlanCalculationSignature(previous.draftPlan) == *financialPlanCalculationSignature(next.draftPlan) &&
         previous.draftSimulationSettings.toJson().dump() == next.draftSimulationSettings.toJson().dump();
}

// The start event becomes zero of the total, such as 0 of 250, so a total is known before the
// first run ends. std::get throws if the event is neither of the two kinds.
engine::SimulationProgress progressOf(const engine::SimulationProgressEvent& event) {
  if (const auto* started = std::get_if<engine::SimulationStartedEvent>(&event)) return {0, started->totalRuns};
  const auto& completed = std::get<engine::SimulationRunCompletedEvent>(event);
  return {completed.completed, completed.totalRuns};
}

// Shared by the full simulation and the detail re-run, so both pass household and folders to the
// engine in the same way. The household is copied into the options; null becomes an empty
// optional.
engine::SimulationRunOptions runOptions(const HouseholdPtr& household, const std::optional<std::string>& rulePackFolder,
                                        const std::optional<std::string>& datasetFolder) {
  return {.household = household ? std::optional(*household) : std::nullopt,
          .taxRulePackBaseDirectory = rulePackFolder,
          .historicalDatasetBaseDirectory = datasetFolder};
}

}  // namespace

std::optional<engine::SimulationProgress> PlanSimulationProgressNotifier::build(reactive::Ref& ref) {
  ref.keepAlive();
  return std::nullopt;
}

const reactive::Family<reactive::NotifierProvider<PlanSimulationProgressNotifier>, std::string>
    planSimulationProgressProvider("planSimulationProgressProvider");

// Starts no simulation: the initial value is null until run() is called. The draft is listened to,
// not watched, so an edit goes through the callback and does not rebuild the notifier.
QCoro::Task<SimulationResultPtr> PlanSimulationNotifier::build(reactive::Ref& ref) {
  ref.keepAlive();
  context_.reset();
  details_.clear();
  // The callback holds a weak pointer so that the subscription does not keep the notifier alive.
  ref.listen(planReviewProvider(planId_), [weak = weak_from_this()](const auto& previous, const auto& next) {
    // A step from loading to the first data is not an edit and clears nothing.
    if (!isData(previous) || !isData(next) || sameSimulationInputs(previous.value(), next.value())) return;
    if (const auto self = weak.lock(); self && self->isLive()) self->clearCompletedResult();
  });
  co_return SimulationResultPtr();
}

void PlanSimulationNotifier::clearCompletedResult() {
  const reactive::AsyncValue<SimulationResultPtr> current = state();
  // Only a finished, non-null result is cleared. A loading or failed state is left as it is, so an
  // edit does not wipe an error message.
  if (current.isLoading() || current.hasError() || !current.value()) return;
  context_.reset();
  details_.clear();
  ref().notifier(planSimulationProgressProvider(planId_))->set(std::nullopt);
  setState(reactive::AsyncValue<SimulationResultPtr>::data(nullptr));
}

// Holds itself for the whole coroutine, since the last outside owner may let go while it is
// suspended. The liveness token is taken before the first await and later tells whether this
// notifier may still publish.
QCoro::Task<> PlanSimulationNotifier::run() {
  const auto self = shared_from_this();
  const Clock::time_point started = Clock::now();
  const reactive::LivenessToken liveness = ref().liveness();
  setState(reactive::AsyncValue<SimulationResultPtr>::loading());
  // With the context gone, loadRunDetail() refuses to re-run anything until this simulation has
  // completed.
  context_.reset();
  details_.clear();
  // Progress goes here even when this container is rebuilt meanwhile.
  const auto progress = ref().notifier(planSimulationProgressProvider(planId_));
  progress->set(std::nullopt);

  // Declared outside the try block so that the failure line can name whatever was known by then; a
  // failure before that point prints "(unknown)".
  std::optional<SimulationSettings> settings;
  std::optional<std::string> scenarioId;
  try {
    const PlanReviewState review = co_await ref().readFuture(planReviewProvider(planId_));
    settings = review.draftSimulationSettings;
    const RunInputs inputs = co_await readRunInputs(ref());
    const EngineDataFolders folders = ref().read(engineDataFoldersProvider);
    const std::optional<std::string> rulePackFolder = co_await folders.rulePacks();
    const std::optional<std::string> datasetFolder = co_await folders.historicalDataset();
    // Checked before the worker is created, so the user gets this message at once and no progress
    // is reported.
    if (settings->mode == SimulationMode::resampled && !datasetFolder) throw engine::StateError(missingHistoricalData);
    engine::FinancialPlanPtr plan = preparePlanForRun(review.draftPlan, *inputs.state, inputs.household.get());
    engine::SimulationRequest request = settings->toSimulationRequest();
    // Noted before the engine starts, so a failure inside it is logged with its scenario.
    scenarioId = request.scenario.id;

    const Clock::time_point engineStarted = Clock::now();
    using Worker = workers::LongRunningWorker<engine::SimulationProgressEvent, engine::SimulationResult>;
    // Named, not temporaries in the co_await: GCC 12 destroys such temporaries twice.
    Worker::Body body = [plan, state = inputs.state, request,
                         options = runOptions(inputs.household, rulePackFolder, datasetFolder)](
                            std::stop_token token, const Worker::ReportProgress& report) mutable {
      // The reference to report is sound for this use because simulate() runs to its end within
      // the body's own call.
      options.onProgress = [&report](const engine::SimulationProgressEvent& event) { report(event); };
      options.stopToken = token;
      return engine::FinancialPlanSimulator().simulate(plan, *state, request, options);
    };
    // Reports may arrive after the progress notifier has been disposed, hence the check before
    // each update.
    Worker::ProgressHandler onProgress = [progress](const engine::SimulationProgressEvent& event) {
      if (progress->isLive()) progress->set(progressOf(event));
    };
    Worker worker;
    QCoro::Task<std::optional<engine::SimulationResult>> finished =
        worker.start(std::move(body), std::move(onProgress));
    std::optional<engine::SimulationResult> outcome = co_await std::move(finished);
    // A worker can end without a result and without an exception; this turns that case into an
    // ordinary failure handled below.
    if (!outcome) throw engine::StateError("Simulation isolate exited before producing a result");
    const std::string engineTime = elapsedText(engineStarted);
    printSimulationLine(completionLine(*settings, request, *outcome, elapsedText(started), engineTime));
    // The completion line is printed first, so a run whose container has gone still leaves a
    // trace, but it publishes nothing.
    if (!liveness.isLive()) co_return;
    // Stored before the result is published, so a listener that reacts by asking for a detail
    // finds the context in place. The request can be moved here because the worker had its own
    // copy and the log line is already written.
    context_ = std::make_shared<const RunContext>(
        RunContext{plan, inputs.state, std::move(request), inputs.household, rulePackFolder, datasetFolder});
    setState(reactive::AsyncValue<SimulationResultPtr>::data(
        std::make_shared<const engine::SimulationResult>(std::move(*outcome))));
    ref().read(analyticsServiceProvider)->trackFirstResult(FirstResultKind::simulation);
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    printSimulationLine("[PlanSimulation] failed mode=" +
                        (settings ? std::string(jsonName(settings->mode)) : std::string("(unknown)")) +
                        " scenario=" + scenarioId.value_or("(unknown)") + " total=" + elapsedText(started) +
                        " error=" + errorMessage(error, "unknown"));
    // The failure is logged in either case but published only while live. Progress is reset so
    // that a partial count does not stay beside the error.
    if (liveness.isLive()) {
      progress->set(std::nullopt);
      setState(reactive::AsyncValue<SimulationResultPtr>::error(error, "planSimulationProvider(" + planId_ + ")"));
    }
  }
}

// Tries the cheapest source first: the run's own summaries, then the cache, then a re-run from the
// stored context. An empty summary list counts as missing.
QCoro::Task<engine::SimulationRunResult> PlanSimulationNotifier::loadRunDetail(engine::SimulationRunResult runResult) {
  const auto self = shared_from_this();
  if (runResult.summaries && !runResult.summaries->empty()) co_return runResult;
  // A copy: QCoro's co_return moves from a non-const lvalue, which would empty the kept detail.
  if (const auto cached = details_.find(runResult.runIndex); cached != details_.end()) {
    co_return engine::SimulationRunResult(cached->second);
  }
  // No context exists before the first completed run, during a run, after a failure or after the
  // result was cleared.
  if (!context_) throw engine::StateError("Scenario detail is unavailable until a simulation run completes.");
  const reactive::LivenessToken liveness = ref().liveness();
  // Captures the shared context by value, so the inputs stay alive on the pool thread even if
  // context_ is reset meanwhile. Index, seed and parameters identify the run to be repeated.
  auto rerun = [context = context_,
                detail = engine::SimulationRunDetailRequest{runResult.runIndex, runResult.seed, runResult.runParams}] {
    return engine::SimulationEngine::defaultEngine().runDetail(
        context->plan, *context->state, context->request, detail,
        runOptions(context->household, context->rulePackFolder, context->datasetFolder));
  };
  QCoro::Task<engine::SimulationRunResult> rerunning = workers::sharedWorkerPool().run(std::move(rerun));
  engine::SimulationRunResult detailed = co_await std::move(rerunning);
  details_[detailed.runIndex] = detailed;
  if (liveness.isLive()) {
    const reactive::AsyncValue<SimulationResultPtr> current = state();
    // While a simulation is loading, has failed or was cleared there is no result to put the
    // detail into; the caller still receives it.
    if (!current.isLoading() && !current.hasError() && current.value()) {
      setState(reactive::AsyncValue<SimulationResultPtr>::data(
          std::make_shared<const engine::SimulationResult>(replaceRun(*current.value(), detailed))));
    }
  }
  co_return detailed;
}

const reactive::Family<reactive::AsyncNotifierProvider<PlanSimulationNotifier>, std::string> planSimulationProvider(
    "planSimulationProvider");

// Matches by run index, not by position, and leaves the metrics and the result's identity as they
// were. If no run has that index, the copy equals the original. The published result is const and
// shared, so earlier holders keep seeing the old runs.
engine::SimulationResult replaceRun(const engine::SimulationResult& result,
                                    const engine::SimulationRunResult& detailed) {
  engine::SimulationResult replaced = result;
  for (auto& run : replaced.runResults) {
    if (run.runIndex == detailed.runIndex) run = detailed;
  }
  return replaced;
}

}  // namespace kestrova::app
