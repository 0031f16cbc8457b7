/*
 * Checks how the engine deals runs to workers, seeds them, reports progress, cancels and puts
 * results together. Most tests pass the engine fake worker functions whose results depend on the
 * run assignment alone, so a wrong result points at the engine and not at a projection. The
 * fixture holds a plan, a state and a RecordingWorker: a test builds an engine from that worker,
 * runs a request and then compares the recorded batches and payloads with the result. Tests about
 * timing order their threads with latches and stop tokens instead of sleeps, so they do not depend
 * on the speed of the machine.
 */
#include "engine/simulation/simulation_engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <latch>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "engine/base/errors.h"
#include "engine/runner/loop/runner_test_support.h"
#include "engine/simulation/historical_dataset_test_support.h"
#include "engine/simulation/simulation_cancelled.h"
#include "engine/state/casting.h"
#include "engine/state/investment_summary_account.h"

namespace kestrova::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::StrEq;
using ::testing::ThrowsMessage;

// Distance between the seeds of neighbouring runs: run i gets base + i * stride. With base 7, run
// 3 is seeded with 7 + 3 * 1,048,583 = 3,145,756.
constexpr int64_t stride = 1'048'583;

// Leaves the base seed, the run subset and the allocation override untouched, so a test that needs
// one sets it on the returned request.
SimulationRequest requestOf(SimulationScenarioFactoryType type, int64_t runCount, int64_t parallelism,
                            Json factoryParams = Json::object()) {
  SimulationRequest request;
  request.scenario = {.id = "s1",
                      .name = "Scenario",
                      .factoryType = type,
                      .factoryParams = SimulationFactoryParams::fromJson(factoryParams),
                      .runCount = runCount};
  request.criteria = {{.id = "funds"}};
  request.percentiles = {50};
  request.execution.parallelism = parallelism;
  return request;
}

// Needs no drawn base seed: tests run it without one on an engine whose seed source throws.
SimulationRequest randomRequest(int64_t runCount, int64_t parallelism) {
  return requestOf(SimulationScenarioFactoryType::randomAnnualRate, runCount, parallelism);
}

// Derives everything from the assignment, so a run has the same result on whichever worker it
// lands. Even indices succeed: run 3 fails with a net worth of 3000, run 4 succeeds with 4000.
SimulationRunResult resultOf(const SimulationRunAssignment& runAssignment) {
  SimulationRunResult result;
  result.runIndex = runAssignment.runIndex;
  result.seed = runAssignment.seed;
  result.success = runAssignment.runIndex % 2 == 0;
  result.finalNetWorth = 1000.0 * static_cast<double>(runAssignment.runIndex);
  return result;
}

// Keeps the given order and does not sort, so comparing the indices also checks the order of the
// runs.
std::vector<int64_t> indicesOf(const std::vector<SimulationRunAssignment>& assignments) {
  std::vector<int64_t> indices;
  for (const SimulationRunAssignment& runAssignment : assignments) indices.push_back(runAssignment.runIndex);
  return indices;
}

std::vector<int64_t> indicesOf(const std::vector<SimulationRunResult>& runs) {
  std::vector<int64_t> indices;
  for (const SimulationRunResult& run : runs) indices.push_back(run.runIndex);
  return indices;
}

// A worker that makes each run's result from its SimulationRunAssignment at once, and remembers every batch it was
// given and whether it ran on the thread that made the worker.
class RecordingWorker {
 public:
  // Several worker threads may be in here at once. The lock covers the three records together, so
  // entry i of each describes the same call.
  std::vector<SimulationRunResult> runBatch(const SimulationWorkerPayload& payload) {
    {
      const std::lock_guard lock(mutex_);
      batches.push_back(payload.runAssignments);
      onCallingThread.push_back(std::this_thread::get_id() == callingThread_);
      payloads.push_back(payload);
    }
    std::vector<SimulationRunResult> results;
    for (const SimulationRunAssignment& runAssignment : payload.runAssignments) {
      results.push_back(resultOf(runAssignment));
      // The hook is unset when the simulation has no progress listener, so it is tested before
      // each call. It runs after the lock is released, so a listener's code never holds up another
      // worker's recording.
      if (payload.runFinished) payload.runFinished();
    }
    // Handed back last run first: the engine, not the worker, puts runs in order.
    std::reverse(results.begin(), results.end());
    return results;
  }

  // The default seed source throws, which fails any test in which the engine draws a seed unasked.
  // The engine keeps a pointer to this worker, so the worker must outlive it.
  SimulationEngine engine(SimulationBaseSeedSource seeds = [](int64_t) -> int64_t {
    throw std::logic_error("no seed expected");
  }) {
    return SimulationEngine({.baseSeedSource = std::move(seeds),
                             .runBatch = [this](const SimulationWorkerPayload& payload) { return runBatch(payload); },
                             .runOne = {},
                             .diagnosticLog = {}});
  }

  // One entry per call, in order of arrival, which on several threads need not be batch order.
  // Entries pile up over all runs made with the same worker; read them only after run has
  // returned.
  std::vector<std::vector<SimulationRunAssignment>> batches;
  std::vector<bool> onCallingThread;
  std::vector<SimulationWorkerPayload> payloads;

 private:
  std::mutex mutex_;
  // Taken when the worker is made, so make the worker on the thread that will call run.
  std::thread::id callingThread_ = std::this_thread::get_id();
};

// GoogleTest builds a new fixture for each test, so the worker's records start out empty and a
// changed state does not leak into the next test.
class SimulationEngineTest : public ::testing::Test {
 protected:
  SimulationResult run(const SimulationEngine& engine, const SimulationRequest& request,
                       SimulationRunOptions options = {}) {
    return engine.run(plan, state, request, options);
  }

  FinancialPlanPtr plan = std::make_shared<const FinancialPlan>(testing::planOf(2026, 2030));
  CurrentFinancialState state = testing::stateOf(testing::checkingOnly, DateTime::utc(2026, 1, 1));
  RecordingWorker worker;
};

// The function sees the requested number and the scenario, and it does not need the runs
// themselves. In the first case the request is therefore already down to 3.
TEST(EffectiveParallelismTest, IsTheRequestCappedByTheScenario) {
  using Model = SimulationExecutionModel;
  struct Case {
    const char* name;
    Model model;
    int64_t requested;
    Json factoryParams;
    int64_t workers;
  };
  // A cap that does not count falls back to the default of 5, not to one worker and not to no
  // limit: 8 asked with a cap of 0.5 gives 5. The in-process model comes before any cap, so 8
  // asked with a cap of 4 still gives 1.
  const Case cases[] = {
      {"fewer runs than workers (8 asked, 3 runs)", Model::isolate, 3, Json::object(), 3},
      {"more runs than the default cap (8 asked, 20 runs)", Model::isolate, 8, Json::object(), 5},
      {"cap 2", Model::isolate, 8, {{"parallelismCap", 2}}, 2},
      {"cap 7", Model::isolate, 8, {{"parallelismCap", 7}}, 7},
      {"cap above the request", Model::isolate, 8, {{"parallelismCap", 50}}, 8},
      {"cap 2.9 counts as 2", Model::isolate, 8, {{"parallelismCap", 2.9}}, 2},
      {"cap 0.5 counts as none", Model::isolate, 8, {{"parallelismCap", 0.5}}, 5},
      {"cap \"4\" counts as none", Model::isolate, 8, {{"parallelismCap", "4"}}, 5},
      {"cap -3 counts as none", Model::isolate, 8, {{"parallelismCap", -3}}, 5},
      {"one worker asked", Model::isolate, 1, Json::object(), 1},
      {"no worker asked", Model::isolate, 0, Json::object(), 1},
      {"in process", Model::inProcess, 8, {{"parallelismCap", 4}}, 1},
  };
  for (const Case& c : cases) {
    const SimulationScenario scenario{.factoryParams = SimulationFactoryParams::fromJson(c.factoryParams)};
    EXPECT_EQ(SimulationEngine::resolveEffectiveParallelism(c.model, c.requested, scenario), c.workers) << c.name;
  }
}

// Run i goes to batch i mod the number of batches: with 3 workers, run 7 lands in batch 1. Two
// runs on five workers make two batches, so no batch is ever empty in these cases.
TEST(PayloadBatchesTest, DealsRunsRoundRobin) {
  std::vector<SimulationRunAssignment> assignments;
  for (int64_t i = 0; i < 10; ++i) assignments.push_back({.runIndex = i});
  struct Case {
    size_t runs;
    int64_t workers;
    std::vector<std::vector<int64_t>> batches;
  };
  const Case cases[] = {
      {10, 3, {{0, 3, 6, 9}, {1, 4, 7}, {2, 5, 8}}},
      {2, 5, {{0}, {1}}},
      {3, 1, {{0, 1, 2}}},
  };
  for (const Case& c : cases) {
    // Each case takes the first runs of the shared list, so indices start at 0.
    const std::vector<SimulationRunAssignment> runs(assignments.begin(),
                                                    assignments.begin() + static_cast<std::ptrdiff_t>(c.runs));
    std::vector<std::vector<int64_t>> batches;
    for (const auto& batch : buildPayloadBatches(runs, c.workers)) batches.push_back(indicesOf(batch));
    EXPECT_EQ(batches, c.batches) << c.runs << " runs on " << c.workers;
  }
}

TEST_F(SimulationEngineTest, DealsTheRunsOverAtMostOneWorkerPerRun) {
  struct Case {
    const char* name;
    SimulationRequest request;
    std::vector<std::vector<int64_t>> batches;
  };
  SimulationRequest inProcess = randomRequest(4, 8);
  inProcess.execution.executionModel = SimulationExecutionModel::inProcess;
  const Case cases[] = {
      {"8 workers asked for 3 runs", randomRequest(3, 8), {{0}, {1}, {2}}},
      {"3 workers for 10 runs", randomRequest(10, 3), {{0, 3, 6, 9}, {1, 4, 7}, {2, 5, 8}}},
      {"in process", inProcess, {{0, 1, 2, 3}}},
      {"one worker", randomRequest(4, 1), {{0, 1, 2, 3}}},
  };
  for (const Case& c : cases) {
    // A fresh recorder for each case, because the records would otherwise still hold the batches
    // of the case before.
    RecordingWorker recording;
    run(recording.engine(), c.request);
    std::vector<std::vector<int64_t>> batches;
    for (const auto& batch : recording.batches) batches.push_back(indicesOf(batch));
    // Threads record in any order. Sorting compares batches by their first index, which brings
    // them back into batch order without touching the order inside each.
    std::sort(batches.begin(), batches.end());
    EXPECT_EQ(batches, c.batches) << c.name;
    // One batch runs on the calling thread, several each on a thread of its own.
    const bool sequential = c.batches.size() == 1;
    // All flags of a case are expected to be equal, so the order of arrival does not matter here
    // and they need no sorting.
    EXPECT_EQ(recording.onCallingThread, std::vector<bool>(c.batches.size(), sequential)) << c.name;
  }
}

TEST_F(SimulationEngineTest, ResultHoldsTheRunsInRunOrderWithTheirSeeds) {
  SimulationRequest request = randomRequest(7, 3);
  request.baseSeed = 7;
  const SimulationResult result = run(worker.engine(), request);
  // The worker returns each batch reversed, and the runs are spread over three batches, so this
  // order can only come from the engine.
  EXPECT_THAT(indicesOf(result.runResults), ElementsAre(0, 1, 2, 3, 4, 5, 6));
  for (const SimulationRunResult& runResult : result.runResults) {
    EXPECT_EQ(runResult.seed, 7 + runResult.runIndex * stride);
  }
  // The request brought its own base seed and none was drawn, so none is reported.
  EXPECT_EQ(result.resolvedBaseSeed, std::nullopt);
  // Only the start can be compared, since the rest of the id changes with the clock.
  EXPECT_TRUE(result.resultId.starts_with("p1_s1_")) << result.resultId;
  EXPECT_EQ(result.scenario.id, "s1");
  // Runs 0, 2, 4 and 6 succeed: 4 of 7.
  EXPECT_DOUBLE_EQ(result.metrics.successRate, 4.0 / 7.0);
}

TEST_F(SimulationEngineTest, TheResultIsTheSameOnAnyNumberOfWorkers) {
  SimulationRequest request = randomRequest(11, 1);
  request.baseSeed = 3;
  // The single-worker result is the reference for all the others.
  const Json alone = run(worker.engine(), request).toJson();
  // None of these divides 11, so the batches differ in length: three workers get 4, 4 and 3 runs.
  for (const int64_t workers : {2, 3, 5}) {
    request.execution.parallelism = workers;
    // Comparing the whole document covers the metrics as well as the runs. It also means that the
    // number of workers must not be written into the result.
    Json shared = run(worker.engine(), request).toJson();
    // Stamped with the clock.
    for (const char* key : {"resultId", "runDate"}) shared[key] = alone[key];
    EXPECT_EQ(shared, alone) << workers << " workers";
  }
}

TEST_F(SimulationEngineTest, AWorkerDoneWithItsBatchTakesOverTheRunsAnotherHasNotStarted) {
  SimulationRequest request = randomRequest(6, 1);
  request.baseSeed = 3;
  // The reference comes from the real worker, because taking over runs happens inside
  // runSimulationWorkerBatch and the recording worker does not do it.
  const Json alone = run(SimulationEngine(), request).toJson();
  // Batch 0 (runs 0, 2 and 4) starts only once batch 1 has ended.
  std::latch secondEnded(1);
  // Written on a worker thread and read here after run returns.
  std::atomic<size_t> firstMade = 0;
  const SimulationEngine engine({.baseSeedSource = {},
                                 .runBatch =
                                     [&](const SimulationWorkerPayload& payload) {
                                       // The first index tells the batches apart: of two batches,
                                       // the one starting with run 0 holds runs 0, 2 and 4, the
                                       // other 1, 3 and 5.
                                       if (payload.runAssignments[0].runIndex != 0) {
                                         // While batch 0 is held back, this call makes its own
                                         // three runs and then the three that batch 0 has not
                                         // started.
                                         std::vector<SimulationRunResult> made = runSimulationWorkerBatch(payload);
                                         secondEnded.count_down();
                                         return made;
                                       }
                                       // Without the takeover this would still wake up, and batch
                                       // 0 would make its three runs itself; the count below would
                                       // then be 3.
                                       secondEnded.wait();
                                       std::vector<SimulationRunResult> made = runSimulationWorkerBatch(payload);
                                       firstMade = made.size();
                                       return made;
                                     },
                                 .runOne = {},
                                 .diagnosticLog = {}});
  request.execution.parallelism = 2;
  Json shared = run(engine, request).toJson();
  // Batch 0 found nothing left to do. The comparison after it shows that no run was lost or made
  // twice on the way.
  EXPECT_EQ(firstMade, 0u);
  // Stamped with the clock.
  for (const char* key : {"resultId", "runDate"}) shared[key] = alone[key];
  EXPECT_EQ(shared, alone);
}

TEST_F(SimulationEngineTest, RunsOnlyTheSelectedRunsWithTheirScenarioSeeds) {
  SimulationRequest request = randomRequest(5, 2);
  request.baseSeed = 7;
  // A std::set is sorted, so the order written here has no effect.
  request.runIndexSubset = std::set<int64_t>{3, 1};
  const SimulationResult result = run(worker.engine(), request);
  EXPECT_THAT(indicesOf(result.runResults), ElementsAre(1, 3));
  // Seeds follow the index in the scenario, not the place in the subset: run 3 is second here but
  // keeps 7 + 3 * stride. A selected run therefore repeats the one from the full simulation.
  EXPECT_EQ(result.runResults[0].seed, 7 + stride);
  EXPECT_EQ(result.runResults[1].seed, 7 + 3 * stride);

  // The scenario has 5 runs, so the valid indices are 0 to 4.
  request.runIndexSubset = std::set<int64_t>{7};
  EXPECT_THAT(
      [&] { run(worker.engine(), request); },
      ThrowsMessage<ArgumentError>(StrEq("simulation.runIndexSubset contains indices outside the scenario: 7")));
}

TEST_F(SimulationEngineTest, ResampledHistoryRunsFromADrawnSeedAndReportsIt) {
  // Removed files would fail the set-up, so the folder is kept in a local that lives through both
  // simulations below.
  const TempHistoricalDatasetFolder datasets;
  datasets.writeCpi("date,level\n01/01/1950,24\n12/01/2023,306\n");
  datasets.writePerformance("YYYY-MM,sp500,bond_10y\n1950-01,0.01,0.02\n2023-12,0.01,0.02\n");
  const SimulationRequest request = requestOf(SimulationScenarioFactoryType::historicalBlockBootstrap, 250, 5);
  // Records the bound passed to the seed source. It is the largest base seed for which the last
  // run's seed, 249 strides higher, still fits in an int64_t.
  std::vector<int64_t> asked;
  const SimulationResult result = run(worker.engine([&asked](int64_t bound) {
    asked.push_back(bound);
    return int64_t{42};
  }),
                                      request, {.historicalDatasetBaseDirectory = datasets.path()});
  // 9,223,372,036,854,775,807 - 249 * 1,048,583
  EXPECT_THAT(asked, ElementsAre(9'223'372'036'593'678'640));
  // A drawn seed is reported, so that the same simulation can be asked for again.
  EXPECT_EQ(result.resolvedBaseSeed, 42);
  ASSERT_EQ(result.runResults.size(), 250u);
  EXPECT_EQ(result.runResults.back().seed, 42 + 249 * stride);

  SimulationRequest tooLarge = request;
  // One above that bound: the seed of run 249 would pass the int64_t maximum by one. The check
  // also covers a seed that the request brings along.
  tooLarge.baseSeed = 9'223'372'036'593'678'641;
  EXPECT_THAT([&] { run(worker.engine(), tooLarge, {.historicalDatasetBaseDirectory = datasets.path()}); },
              ThrowsMessage<ArgumentError>(::testing::StartsWith("simulation baseSeed must be between 0 and ")));
}

TEST_F(SimulationEngineTest, WorkersShareOneSetUpWithTheOverriddenAllocation) {
  // Replaces the fixture's state with one that has an investment account, since the override needs
  // something to act on.
  state = testing::stateOf(R"({"investmentAccounts": [
      {"id": "brokerage", "name": "Brokerage", "type": "taxableInvestment", "balance": 200000.0, "costBasis": 150000.0,
       "allocation": {"stock": 0.7, "bond": 0.3}}]})",
                           DateTime::utc(2026, 1, 1));
  SimulationRequest request = randomRequest(6, 3);
  request.investmentAllocationOverride = SimulationInvestmentAllocationOverride{.stock = 0.5, .bond = 0, .cash = 0.5};
  // The directory names only have to reach the payloads unchanged; the recording worker does not
  // open them.
  run(worker.engine(), request, {.taxRulePackBaseDirectory = "packs", .historicalDatasetBaseDirectory = "history"});
  ASSERT_EQ(worker.payloads.size(), 3u);
  for (const SimulationWorkerPayload& payload : worker.payloads) {
    // These are pointers, so equality means that the workers share the very same objects and not
    // just equal copies.
    EXPECT_EQ(payload.plan, worker.payloads[0].plan);
    EXPECT_EQ(payload.currentFinancialState, worker.payloads[0].currentFinancialState);
    EXPECT_EQ(payload.request, worker.payloads[0].request);
    EXPECT_EQ(payload.taxRulePackBaseDirectory, "packs");
    EXPECT_EQ(payload.historicalDatasetBaseDirectory, "history");
    EXPECT_FALSE(payload.collectExecutionDiagnostics);
    EXPECT_FALSE(payload.runFinished) << "nobody listens";
  }
  const auto account =
      dynCast<InvestmentSummaryAccount>(worker.payloads[0].currentFinancialState->investmentAccounts[0]);
  // Stops the test before the null pointer is used, should the account be of another type.
  ASSERT_NE(account, nullptr);
  EXPECT_EQ(account->allocation.getPercentage(EntityType::stock), 0.5);
  EXPECT_EQ(account->allocation.getPercentage(EntityType::bond), 0.0);
  EXPECT_EQ(account->allocation.getPercentage(EntityType::cash), 0.5);
  // The override replaces the mix of the account and leaves its cost basis alone.
  EXPECT_EQ(account->costBasis(), 150000.0);
}

TEST_F(SimulationEngineTest, ReportsRunsOneAtATimeInOrderFromEveryWorker) {
  // Filled from several threads without a lock. That works because the engine never calls the
  // listener twice at once.
  std::vector<SimulationProgressEvent> events;
  const SimulationRequest request = randomRequest(40, 4);
  run(worker.engine(), request,
      {.onProgress = [&events](const SimulationProgressEvent& event) { events.push_back(event); }});
  // One started event and 40 finished runs. The test stops here on another count, as the loop
  // below indexes up to 40.
  ASSERT_EQ(events.size(), 41u);
  EXPECT_EQ(events[0], SimulationProgressEvent(SimulationStartedEvent{40}));
  for (int64_t completed = 1; completed <= 40; ++completed) {
    EXPECT_EQ(events[static_cast<size_t>(completed)],
              SimulationProgressEvent(SimulationRunCompletedEvent{completed, 40}));
  }
  // Shows that the ordered counts really came from four batches and not from a single worker.
  EXPECT_EQ(worker.batches.size(), 4u);
}

TEST_F(SimulationEngineTest, RequestAndRunAssignmentFailuresComeBeforeTheStartedEvent) {
  SimulationRequest request = randomRequest(5, 2);
  request.baseSeed = -1;
  bool told = false;
  EXPECT_THAT([&] { run(worker.engine(), request, {.onProgress = [&told](const auto&) { told = true; }}); },
              ThrowsMessage<ArgumentError>(StrEq("simulation baseSeed must be non-negative, got -1")));
  // Neither an event nor a batch: the request was refused before any work was announced.
  EXPECT_FALSE(told);
  EXPECT_TRUE(worker.batches.empty());
}

// Blocks until the payload's stop is requested; false when nothing asked within a minute (a
// safety net against a hanging test, not a measure of time).
bool awaitStop(const SimulationWorkerPayload& payload) {
  // The wait needs a lock, but nothing else ever takes this one.
  std::mutex mutex;
  std::condition_variable_any stopped;
  std::unique_lock lock(mutex);
  // The condition is always false, so only the stop or the minute ends the wait and wait_for
  // itself returns false either way. The answer therefore comes from the token, after the comma.
  return stopped.wait_for(lock, payload.stopToken, std::chrono::minutes(1), [] { return false; }),
         payload.stopToken.stop_requested();
}

TEST_F(SimulationEngineTest, ACancelledSimulationStopsEveryWorkerAndThrowsOnceAllHaveEnded) {
  std::atomic<int> running = 0;
  std::atomic<int> stoppedWorkers = 0;
  const SimulationEngine engine({.baseSeedSource = {},
                                 .runBatch =
                                     [&](const SimulationWorkerPayload& payload) {
                                       ++running;
                                       // Each worker finishes exactly one of its three runs. The
                                       // third completion thus needs all three workers to have
                                       // started, which makes the count of stopped workers below
                                       // exact.
                                       std::vector<SimulationRunResult> results{resultOf(payload.runAssignments[0])};
                                       payload.runFinished();
                                       // The other runs wait for a stop.
                                       if (awaitStop(payload)) ++stoppedWorkers;
                                       --running;
                                       return results;
                                     },
                                 .runOne = {},
                                 .diagnosticLog = {}});
  std::stop_source cancel;
  const auto cancelAfterThreeRuns = [&cancel](const SimulationProgressEvent& event) {
    // Null for the started event, which carries no count of finished runs.
    const auto* completed = std::get_if<SimulationRunCompletedEvent>(&event);
    if (completed != nullptr && completed->completed == 3) cancel.request_stop();
  };
  EXPECT_THAT(
      [&] { run(engine, randomRequest(9, 3), {.onProgress = cancelAfterThreeRuns, .stopToken = cancel.get_token()}); },
      ThrowsMessage<SimulationCancelled>(StrEq("Simulation cancelled")));
  // The exception left run only after every worker had returned; a thread still going would also
  // be using locals of this test.
  EXPECT_EQ(running, 0);
  EXPECT_EQ(stoppedWorkers, 3);
}

TEST_F(SimulationEngineTest, AWorkersErrorStopsTheOthersAndTheFirstInBatchOrderIsThrown) {
  std::atomic<int> running = 0;
  std::atomic<bool> firstBatchStopped = false;
  std::latch secondFailed(1);
  const SimulationEngine engine(
      {.baseSeedSource = {},
       .runBatch = [&](const SimulationWorkerPayload& payload) -> std::vector<SimulationRunResult> {
         ++running;
         // Counts the worker out on every way of leaving, including the throws below, where a
         // plain decrement at the end would be skipped.
         struct Leave {
           std::atomic<int>& running;
           ~Leave() { --running; }
         } leave{running};
         // Six runs on three workers make batches that start with runs 0, 1 and 2, so the first
         // index is the batch number.
         switch (payload.runAssignments[0].runIndex) {
           // Nobody outside asks for a stop here, so this wait ends in time only if the engine
           // turns another worker's error into one.
           case 0: firstBatchStopped = awaitStop(payload); return {};
           case 1:
             // Fails after batch 2 has failed.
             secondFailed.wait();
             throw ArgumentError("batch 1 failed");
           default: secondFailed.count_down(); throw ArgumentError("batch 2 failed");
         }
       },
       .runOne = {},
       .diagnosticLog = {}});
  EXPECT_THAT([&] { run(engine, randomRequest(6, 3)); }, ThrowsMessage<ArgumentError>(StrEq("batch 1 failed")));
  EXPECT_EQ(running, 0);
  // Set only when the stop really arrived, not when the wait ran out.
  EXPECT_TRUE(firstBatchStopped);
}

TEST_F(SimulationEngineTest, RunDetailRerunsOneRunKeepingEverything) {
  std::optional<SimulationWorkerPayload> given;
  std::optional<SimulationRunAssignment> givenAssignment;
  // The batch function is left empty, since a detail run goes through runOne alone.
  const SimulationEngine engine(
      {.baseSeedSource = {},
       .runBatch = {},
       .runOne =
           [&](const SimulationWorkerPayload& payload, const SimulationRunAssignment& runAssignment) {
             given = payload;
             givenAssignment = runAssignment;
             return resultOf(runAssignment);
           },
       .diagnosticLog = {}});
  // The parallelism, the subset and the dropped summaries are all settings that a detail run must
  // override, while the precision must come through unchanged.
  SimulationRequest request = requestOf(SimulationScenarioFactoryType::historicalBlockBootstrap, 250, 4);
  request.runIndexSubset = std::set<int64_t>{3};
  request.execution.retainRunSummaries = false;
  request.execution.precision = PlanExecutionPrecision::interval(3);
  const Json runParams{{"datasetMinMonthIndex", 23400}, {"datasetMonths", 900}};
  // A seed no resampled simulation of 250 runs could start from: the detail takes it as it is.
  const SimulationRunDetailRequest detail{.runIndex = 3, .seed = 9'223'372'036'854'775'807, .runParams = runParams};
  const SimulationRunResult result = engine.runDetail(plan, state, request, detail);
  EXPECT_EQ(result.runIndex, 3);
  // Both are read through below, so the test must stop here if runOne was never called.
  ASSERT_TRUE(given && givenAssignment);
  EXPECT_EQ(givenAssignment->seed, 9'223'372'036'854'775'807);
  EXPECT_EQ(givenAssignment->runParams.toJson(), runParams);
  const SimulationExecutionOptions& execution = given->request->execution;
  EXPECT_EQ(execution.parallelism, 1);
  EXPECT_EQ(execution.executionModel, SimulationExecutionModel::inProcess);
  EXPECT_TRUE(execution.retainRunSnapshots && execution.retainRunSummaries && execution.retainYearlyNetWorth);
  EXPECT_EQ(execution.precision.mode, PlanExecutionPrecisionMode::interval);
  EXPECT_EQ(execution.precision.intervalMonths, 3);
  // The subset is cleared but the run count stays at 250, so the scenario itself is the one the
  // run came from.
  EXPECT_EQ(given->request->runIndexSubset, std::nullopt);
  EXPECT_EQ(given->request->scenario.runCount, 250);

  // Forgets the first call, so that the last check can tell whether the refused one reached the
  // worker.
  given.reset();
  EXPECT_THAT([&] { engine.runDetail(plan, state, request, {.runIndex = -1}); },
              ThrowsMessage<ArgumentError>(StrEq("simulation.detail.runIndex must be non-negative, got -1")));
  EXPECT_FALSE(given);
}

}  // namespace
}  // namespace kestrova::engine
