/*
 * Executes simulation runs for one worker and turns each into a result, whether it completes or
 * fails. WorkerSharedInputs prepares the criteria, the generators and one plan runner from the
 * payload; each run then builds its generators, seeds the shared random source, processes a plan
 * execution and is judged by the criteria. Errors raised while a plan is being set up or processed
 * become failed results, while errors in the criteria or generators leave through the caller. Runs
 * must follow one another, because they share the random source and, in a batch, the scratch.
 */
#include "engine/simulation/simulation_worker.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "engine/base/shared_random_source.h"
#include "engine/results/plan_projection_run.h"
#include "engine/runner/loop/plan_execution.h"
#include "engine/runner/run/run_scratch.h"
#include "engine/runner/setup/financial_plan_runner.h"
#include "engine/simulation/elapsed_months_inclusive.h"
#include "engine/simulation/simulation_run_failure.h"
#include "engine/simulation/simulation_run_generators.h"
#include "engine/simulation/simulation_success_criterion.h"
#include "engine/simulation/worker_own_copies.h"

namespace kestrova::engine {

namespace {

// Calls `cleanUp` when the scope ends, however it ends.
template <typename CleanUp>
class Finally {
 public:
  explicit Finally(CleanUp cleanUp) : cleanUp_(cleanUp) {}
  // Also runs while an exception unwinds the scope. Destructors are noexcept by default, so a
  // clean-up that throws would end the program.
  ~Finally() { cleanUp_(); }
  // A copy would run the clean-up a second time.
  Finally(const Finally&) = delete;
  Finally& operator=(const Finally&) = delete;

 private:
  CleanUp cleanUp_;
};

// What every run of a payload shares: read once, then only read.
class WorkerSharedInputs {
 public:
  // Keeps a reference to the payload, which must outlive this object. The criteria and generators
  // are built outside the try below, so their errors escape the constructor and end the batch.
  explicit WorkerSharedInputs(const SimulationWorkerPayload& payload)
      : payload_(payload),
        criteria_(buildSimulationCriteria(payload.request->criteria)),
        generators_(*payload.plan, payload.request->scenario, payload.historicalDatasetBaseDirectory, random_) {
    // One set-up serves every run; the runs bring their own generators. A set-up that fails
    // fails each run as a runner made per run would have. The set-up is made from this worker's
    // own copies of what the runs' events and accounts point at.
    try {
      runner_ = std::make_unique<const FinancialPlanRunner>(
          workerOwnCopy(*payload.plan), workerOwnCopy(*payload.currentFinancialState),
          payload.request->execution.precision, payload.taxRulePackBaseDirectory, payload.userContext,
          FinancialPlanRunnerOptions{.enableAssumptionCache = true,
                                     .enableExecutionDiagnostics = payload.collectExecutionDiagnostics});
    } catch (const std::exception&) {
      // Kept rather than thrown, so that runSeeded can raise it again for each run and report each
      // as failed.
      runnerError_ = std::current_exception();
    }
  }

  // With a scratch when the caller makes its runs one after another and lends each the same.
  SimulationRunResult run(const SimulationRunAssignment& runAssignment, RunScratch* scratch) const {
    // Built outside the try in runSeeded, so an error here reaches the caller instead of becoming
    // a failed run.
    std::vector<AssumptionGeneratorPtr> generators = generators_.build(runAssignment);
    SimulationRunResult result;
    // withRunSeed takes a function that returns nothing, so the result comes out through the
    // captured variable.
    withRunSeed(*random_, runAssignment.seed,
                [&] { result = runSeeded(runAssignment, std::move(generators), scratch); });
    return result;
  }

 private:
  const SimulationExecutionOptions& options() const { return payload_.request->execution; }
  const DateTime& today() const { return payload_.currentFinancialState->currentDate; }

  SimulationRunResult runSeeded(const SimulationRunAssignment& runAssignment,
                                std::vector<AssumptionGeneratorPtr> generators, RunScratch* scratch) const {
    // Declared outside the try so that the handlers can still read how far the run got. It stays
    // null when the set-up or createExecution fails.
    std::unique_ptr<PlanExecution> execution;
    try {
      if (!runner_) std::rethrow_exception(runnerError_);
      execution = runner_->createExecution({.emitSnapshots = options().retainRunSnapshots,
                                            .emitSummaries = options().retainRunSummaries,
                                            .emitFinancialSnapshots = options().retainRunSnapshots,
                                            .emitYearlyNetWorth = options().retainYearlyNetWorth},
                                           generators, scratch);
      execution->processAll();
      // Still inside the try, so an error while the result is put together or a criterion is
      // evaluated also yields a failed run.
      return completedResult(runAssignment, *execution, std::move(generators));
    } catch (const InsufficientFundsError& failed) {
      // This handler stands before the general one so that running out of funds keeps its own kind
      // of failure.
      return failedResult(runAssignment, SimulationRunFailure::outOfFunds(failed), execution.get());
    } catch (const std::exception& error) {
      return failedResult(runAssignment, SimulationRunFailure::runException(error), execution.get());
    }
  }

  SimulationRunResult completedResult(const SimulationRunAssignment& runAssignment, PlanExecution& execution,
                                      std::vector<AssumptionGeneratorPtr> generators) const {
    // Built before any summaries are taken from the execution, because it reads the last one. It
    // must also stay alive while the criteria look at it through their context.
    PlanProjectionRun run = projectionRun(execution, std::move(generators));
    SimulationRunResult result = resultOf(runAssignment, execution);
    for (const SimulationSuccessCriterion& criterion : criteria_) {
      result.criterionResults.push_back(evaluate(criterion, SimulationCriterionContext{run}));
    }
    // With no criteria this is true, so a run that completes counts as a success.
    result.success = std::ranges::all_of(result.criterionResults, &SimulationCriterionResult::passed);
    result.terminationReason = result.success ? "completed" : failureReason(result.criterionResults);
    // Without a snapshot time the run ends today, which makes the elapsed months 1, since the same
    // month counts once. lastSnapshotDate stays empty in that case.
    result.endedAt = run.lastSnapshotTime().value_or(today());
    result.terminationEventTime = result.endedAt;
    result.lastSnapshotDate = run.lastSnapshotTime();
    result.elapsedMonths = elapsedMonthsInclusive(today(), result.endedAt);
    result.snapshotCount = run.periodCount();
    result.finalNetWorth = run.finalNetWorth();
    result.finalNetWorthInflationAdjusted = run.finalNetWorthInflationAdjusted();
    if (options().retainYearlyNetWorth) result.yearlyNetWorth = execution.yearlyNetWorth();
    // Comes last, after projectionRun has read the final summary, because this hands the summaries
    // over to the result.
    if (!execution.keptSummaries().empty()) result.summaries.emplace(execution.takeKeptSummaries());
    return result;
  }

  SimulationRunResult failedResult(const SimulationRunAssignment& runAssignment, const SimulationRunFailure& failure,
                                   const PlanExecution* execution) const {
    // Without an execution, only the assignment's own fields can be filled in.
    SimulationRunResult result = execution != nullptr ? resultOf(runAssignment, *execution) : resultOf(runAssignment);
    if (execution != nullptr) {
      result.lastSnapshotDate = execution->lastSnapshotTime();
      result.snapshotCount = execution->periodCount();
      // These are the figures at the point where the run stopped, not at the plan's end date.
      result.finalNetWorth = execution->currentEntities().netWorth();
      result.finalNetWorthInflationAdjusted = execution->currentEntities().inflationAdjustedNetWorth();
      // The execution is const here, so the summaries are read from it rather than taken.
      if (!execution->keptSummaries().empty()) result.summaries.emplace(execution->keptSummaries());
      if (options().retainYearlyNetWorth && !execution->yearlyNetWorth().empty()) {
        result.yearlyNetWorth = execution->yearlyNetWorth();
      }
    } else {
      result.snapshotCount = 0;
    }
    result.success = false;
    result.endedAt = failure.failureTime(today());
    result.terminationEventTime = result.endedAt;
    result.terminationReason = failure.reason;
    result.elapsedMonths = elapsedMonthsInclusive(today(), result.endedAt);
    // The criteria are not evaluated on a failed run. Each still gets an entry, carrying the run's
    // own failure, so the list has the same length and order as for a completed run.
    for (const SimulationSuccessCriterion& criterion : criteria_) {
      result.criterionResults.push_back({.criterionId = criterionId(criterion),
                                         .passed = false,
                                         .reason = failure.reason,
                                         .details = failure.details});
    }
    return result;
  }

  // The fields every run takes from its SimulationRunAssignment.
  static SimulationRunResult resultOf(const SimulationRunAssignment& runAssignment) {
    SimulationRunResult result;
    result.runIndex = runAssignment.runIndex;
    result.seed = runAssignment.seed;
    result.runParams = runAssignment.runParams;
    return result;
  }

  // The fields a completed and a failed run with an execution read alike.
  SimulationRunResult resultOf(const SimulationRunAssignment& runAssignment, const PlanExecution& execution) const {
    SimulationRunResult result = resultOf(runAssignment);
    result.totalRelativeInflationIndex = execution.inflationIndex();
    // The snapshots are turned into JSON only when the request keeps them; the field is then set
    // even if the list is empty.
    if (options().retainRunSnapshots) {
      std::vector<Json> snapshots;
      snapshots.reserve(execution.snapshots().size());
      for (const PlanProjectionSnapshot& snapshot : execution.snapshots())
        snapshots.push_back(snapshot.toDetailsJson());
      result.snapshots = std::move(snapshots);
    }
    return result;
  }

  // Without the summaries' maps: the final figures come from the last summary, as a run holding
  // its summaries would read them.
  PlanProjectionRun projectionRun(PlanExecution& execution, std::vector<AssumptionGeneratorPtr> generators) const {
    const FinancialPlan& plan = *payload_.plan;
    const auto& entities = execution.currentEntities();
    // Needs a runner, which holds here because runSeeded raises the set-up error before any
    // execution exists. The end date comes from the runner's plan, while the id and name come from
    // the payload's.
    PlanProjectionRun run{
        .runId = plan.id + "_" + std::to_string(DateTime::now().millisecondsSinceEpoch()),
        .baseSnapshot = runner_->startSnapshot(),
        .snapshots = execution.snapshots(),
        .assumptionGenerators = std::move(generators),
        .startDate = today(),
        .endDate = runner_->plan().endDate,
        .runDate = DateTime::now().toLocal(),
        .description = "Simulation worker run for " + plan.name,
        .terminalPeriodCount = execution.periodCount(),
        .terminalNetWorth = entities.netWorth(),
        .terminalNetWorthInflationAdjusted = entities.inflationAdjustedNetWorth(),
        .terminalRelativeInflationIndex = execution.inflationIndex(),
        .terminalSnapshotTime = execution.lastSnapshotTime(),
    };
    // When summaries were kept, their count and last entry replace the execution's own figures:
    // with 58 kept, the period count is 58 and the net worth is read from index 57.
    if (const CompactPeriodSummaries& kept = execution.keptSummaries(); !kept.empty()) {
      const ProjectionPeriodSummary last = kept.at(kept.size() - 1);
      run.terminalPeriodCount = static_cast<int64_t>(kept.size());
      run.terminalNetWorth = last.totalNetworth();
      run.terminalNetWorthInflationAdjusted = last.totalNetworthInflationAdjusted();
    }
    return run;
  }

  // The reason of the first failed criterion that gives one.
  static std::string failureReason(const std::vector<SimulationCriterionResult>& results) {
    // The results are in the order of the request's criteria, so that order decides which reason
    // is reported when several fail.
    for (const SimulationCriterionResult& result : results) {
      if (!result.passed && result.reason && !result.reason->empty()) return *result.reason;
    }
    return "criterion_failed";
  }

  // Members are initialised in the order declared here. The random source must stay above
  // generators_, whose constructor receives it.
  const SimulationWorkerPayload& payload_;
  // This worker's runs' random generators draw from it, one run after another.
  const SharedRandomSourcePtr random_ = std::make_shared<SharedRandomSource>();
  std::vector<SimulationSuccessCriterion> criteria_;
  SimulationRunGenerators generators_;
  std::unique_ptr<const FinancialPlanRunner> runner_;
  std::exception_ptr runnerError_;
};

}  // namespace

std::vector<SimulationRunResult> runSimulationWorkerBatch(const SimulationWorkerPayload& payload) {
  // Done once before the first run, so a request that cannot be built from throws before any
  // result exists.
  const WorkerSharedInputs shared(payload);
  // The worker's runs follow one another, so each reuses what the last left in it.
  RunScratch scratch;
  std::vector<SimulationRunResult> results;
  results.reserve(payload.runAssignments.size());
  const auto make = [&](const SimulationRunAssignment& runAssignment) {
    // The result is stored before runFinished is called, so the callback sees a run that is
    // already counted.
    results.push_back(shared.run(runAssignment, &scratch));
    if (payload.runFinished) payload.runFinished();
  };
  for (size_t position = 0; position < payload.runAssignments.size(); ++position) {
    // Tested before claiming, so a stopped worker does not claim a run it will not make.
    if (payload.stopToken.stop_requested()) return results;
    if (payload.runClaims && !payload.runClaims->claim(payload.batchIndex, position)) continue;
    make(payload.runAssignments[position]);
  }
  if (!payload.runClaims) return results;
  while (!payload.stopToken.stop_requested()) {
    const SimulationRunAssignment* leftover = payload.runClaims->claimLeftover(payload.batchIndex);
    if (leftover == nullptr) return results;
    // Leftovers are appended after this batch's own runs, so a position in the results need not
    // match one in runAssignments; use runIndex to tell runs apart.
    make(*leftover);
  }
  return results;
}

SimulationRunResult runSimulationWorker(const SimulationWorkerPayload& payload,
                                        const SimulationRunAssignment& runAssignment) {
  // No scratch is lent, as a single run has nothing to reuse. The temporary lasts until the result
  // has been returned by value.
  return WorkerSharedInputs(payload).run(runAssignment, nullptr);
}

void withRunSeed(SharedRandomSource& random, std::optional<int64_t> seed, const std::function<void()>& run) {
  if (!seed) {
    run();
    return;
  }
  random.setSeed(*seed);
  // Placed between seeding and running, so the source is reset even when the run throws.
  const Finally unseed([&random] { random.reset(); });
  run();
}

}  // namespace kestrova::engine
