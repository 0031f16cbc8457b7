/*
 * Checks the simulation worker by comparing runs with one another and with figures that can be
 * worked out by hand. Small builders turn JSON into a plan, a state and a request; payloadOf packs
 * them with the runs to make, and the worker returns a result for each run it makes. Running out
 * of money or a failed runner setup comes back as a failed result, while a payload no run can be
 * built from throws out of the batch. Run scratch and run claims carry state from one run or
 * worker to the next, so the tests on them depend on their order of calls. The last tests cover
 * failure records and the JSON form of payloads and assignments.
 */
#include "engine/simulation/simulation_worker.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/shared_random_source.h"
#include "engine/runner/loop/plan_execution.h"
#include "engine/runner/loop/runner_test_support.h"
#include "engine/runner/run/run_scratch.h"
#include "engine/runner/setup/financial_plan_runner.h"
#include "engine/runner/state/insufficient_funds_error.h"
#include "engine/simulation/historical_dataset_test_support.h"
#include "engine/simulation/simulation_run_claims.h"
#include "engine/simulation/simulation_run_failure.h"

namespace kestrova::engine {
namespace {

using testing::planOf;
using testing::stateOf;

// A cent: runs that take different paths to the same figures round differently.
constexpr double cent = 0.01;

// Adds up each entity's net worth share at its current value. It reads the execution's live
// entities rather than a summary, so it also works for a batch run that was asked to emit none.
double netWorth(const PlanExecution& execution) {
  double total = 0.0;
  for (const auto& [id, entity] : execution.currentEntities()) total += netWorthShare(*entity, entity->value);
  return total;
}

TEST(SimulationWorkerTest, SeededRunsRepeatAndLeaveTheSourceUnseeded) {
  SharedRandomSource random;
  // Asks the source for its generator again at each draw instead of keeping a reference, so the
  // values come from whichever generator is in place at that moment, seeded or not.
  const auto draws = [&random] {
    std::vector<double> values;
    for (int i = 0; i < 3; ++i) values.push_back(random.random().nextDouble());
    return values;
  };
  std::vector<double> first;
  std::vector<double> second;
  // Both calls use seed 42 on the same source. The second can match the first only if the seed
  // starts a fresh sequence; a generator that carried on would give draws four to six instead of
  // one to three.
  withRunSeed(random, 42, [&] { first = draws(); });
  withRunSeed(random, 42, [&] { second = draws(); });
  EXPECT_EQ(first, second);

  // The error has to pass through withRunSeed unchanged and the seeding has to be undone on that
  // way out too. The draws that follow come after this throw, so they check the exit by exception
  // as well as the two normal ones.
  EXPECT_THROW(withRunSeed(random, 42, [] { throw std::runtime_error("run failed"); }), std::runtime_error);
  // Unseeded again: the next draws are not the seeded ones.
  EXPECT_NE(draws(), first);
}

// Runs one plan in detail and then twice in batch mode, and compares the final net worth. The
// start on 10 March makes the first year a partial one, and the quarterly and monthly flows, the
// loan and the two pensions give batch mode different kinds of events to handle.
TEST(SimulationWorkerTest, BatchModeWithScheduleReplayAgreesWithDetailMode) {
  const DateTime today = DateTime::utc(2030, 3, 10);
  const char* state = R"({
    "cashAccounts": [{"id": "checking", "name": "Checking", "type": "cash", "balance": 400000.0}],
    "investmentAccounts": [
      {"id": "brokerage", "name": "Brokerage", "type": "taxableInvestment", "balance": 200000.0, "costBasis": 150000.0,
       "allocation": {"stock": 0.7, "bond": 0.2, "cash": 0.1}, "defaultFrequency": "quarterly"},
      {"id": "ira", "name": "IRA", "type": "traditionalIRA", "balance": 300000.0, "allocation": {"stock": 0.6, "bond": 0.4}}],
    "assets": [{"id": "home", "name": "Home", "type": "house", "value": 500000.0, "purchaseDate": 1433116800000,
                "purchasePrice": 400000.0, "appreciationRate": 0.03,
                "loan": {"principal": 300000.0, "currentBalance": 200000.0, "annualInterestRate": 0.04,
                         "termMonths": 360, "startDate": 1433116800000}}]})";
  Json sections = Json::parse(R"({
    "incomes": [{"id": "pension-a", "name": "Pension A", "type": "pension", "annualAmount": 24000.0, "frequency": "monthly"},
                {"id": "pension-b", "name": "Pension B", "type": "pension", "annualAmount": 12000.0, "frequency": "monthly"}],
    "expenses": [{"id": "living", "name": "Living", "type": "livingExpense", "annualAmount": 60000.0, "frequency": "monthly",
                  "inflationAdjusted": true},
                 {"id": "health", "name": "Health", "type": "healthCare", "annualAmount": 8000.0, "frequency": "monthly"},
                 {"id": "travel", "name": "Travel", "type": "travel", "annualAmount": 6000.0, "frequency": "quarterly"}]})");
  const FinancialPlan plan = planOf(2030, 2034, sections);
  const auto stateValue = stateOf(state, today);

  FinancialPlanRunner detailRunner(plan, stateValue, {}, std::nullopt, std::nullopt);
  // The reference run: with all three outputs switched on it has to stop for the intermediate
  // figures, and the test later requires that it reduced no events.
  const auto detail =
      detailRunner.createExecution({.emitSnapshots = true, .emitSummaries = true, .emitFinancialSnapshots = true});
  detail->processAll();

  // The second run of the worker's batch reuses the scratch the first one left.
  std::vector<double> batchNetWorths;
  std::vector<int64_t> reduced;
  // Declared outside the loop so that it outlives both runs. Pass 0 finds it empty and pass 1
  // finds what pass 0 left, which is the situation of a worker going through its list.
  RunScratch scratch;
  for (int run = 0; run < 2; ++run) {
    // A new runner for each pass leaves the scratch as the one thing handed from the first run to
    // the second, so a difference between the passes points to it.
    FinancialPlanRunner batchRunner(plan, stateValue, {}, std::nullopt, std::nullopt);
    // Empty options ask for no snapshots or summaries, which is what lets the run take the batch
    // path. The execution gets a pointer to the scratch, so the scratch has to live as long as the
    // execution does.
    const auto batch = batchRunner.createExecution({}, std::nullopt, &scratch);
    batch->processAll();
    batchNetWorths.push_back(netWorth(*batch));
    reduced.push_back(batch->stats().batchedEventsReduced);
  }

  // The comparison means something only if the detailed run reached the plan's end. The tolerance
  // below is relative, one millionth of the net worth: for 1,200,000 it allows a difference of
  // 1.20, since the two paths add and round in different orders.
  ASSERT_FALSE(detail->terminated());
  for (const double batchNetWorth : batchNetWorths)
    EXPECT_NEAR(batchNetWorth, netWorth(*detail), 1e-6 * netWorth(*detail));
  // These counts show that two different paths were compared. Detail mode reduced nothing and
  // batch mode reduced something; if both were zero, the agreement above would only compare a path
  // with itself.
  EXPECT_EQ(detail->stats().batchedEventsReduced, 0);
  EXPECT_GT(reduced[0], 0);
  // A scratch that leaked state into the second run could still end near the same net worth. The
  // equal counts ask that the shortcut was taken just as often as with a fresh scratch.
  EXPECT_EQ(reduced[0], reduced[1]);
}

// The worker's runs.

const DateTime newYear2030 = DateTime::utc(2030, 1, 1);

// A household that lives on its brokerage: 30,000 a year of spending against 300,000 invested.
const char* const investedHousehold = R"({
  "cashAccounts": [{"id": "checking", "name": "Checking", "type": "cash", "balance": 10000.0}],
  "investmentAccounts": [{"id": "brokerage", "name": "Brokerage", "type": "taxableInvestment", "balance": 300000.0,
                          "costBasis": 200000.0, "allocation": {"stock": 0.8, "bond": 0.2},
                          "defaultFrequency": "quarterly"}]})";
// At 30,000 a year a monthly payment is 2,500 before inflation, so the 10,000 in checking covers
// about four of them and the brokerage has to pay for the rest.
const char* const livingExpenses = R"({
  "expenses": [{"id": "living", "name": "Living", "type": "livingExpense", "annualAmount": 30000.0,
                "frequency": "monthly", "inflationAdjusted": true}]})";

Json constantOf(double value) {
  return Json{{"type", "constant"}, {"params", {{"value", value}}}};
}
// With a deviation of 0 this describes the same market as constantOf(mean) but goes through the
// random generator, which is how the zero volatility test compares the two.
Json randomOf(double mean, double stdDev) {
  return Json{{"type", "random"}, {"params", {{"mean", mean}, {"stdDev", stdDev}}}};
}

// The run count of 4 is only part of the scenario document here. How many runs a worker makes
// follows from the payload's assignments, so tests with one, two or five assignments use this
// scenario unchanged.
Json scenarioOf(const char* factoryType, Json factoryParams = Json::object()) {
  return Json{{"id", "s1"},
              {"name", "Scenario"},
              {"factoryType", factoryType},
              {"runCount", 4},
              {"factoryParams", std::move(factoryParams)}};
}

// Takes the scenario by value, so the caller's document stays as it was. Overrides already in the
// scenario are replaced as a whole, not merged.
Json withOverrides(Json scenario, Json overrides) {
  scenario["assumptionOverrides"] = std::move(overrides);
  return scenario;
}

// Never out of funds, and a final net worth of at least `minimum`.
std::shared_ptr<const SimulationRequest> requestOf(Json scenario, Json execution = Json::object(),
                                                   double minimum = 0.0) {
  // Tests read the criterion results by position, so this order matters: index 0 is "funded" and
  // index 1 is "comfortable". With the default minimum of 0 the second one passes for a run that
  // ends with nothing owed.
  const Json criteria = Json::array(
      {{{"id", "funded"}, {"type", "neverOutOfFunds"}},
       {{"id", "comfortable"}, {"type", "minFinalNetWorth"}, {"params", {{"minimumFinalNetWorth", minimum}}}}});
  // Builds the request through its JSON reader, so settings missing from `execution` get the
  // values the reader gives them. The result is const and shared, and a test can put the same
  // request into several payloads.
  return std::make_shared<const SimulationRequest>(SimulationRequest::fromJson(
      {{"scenario", std::move(scenario)}, {"criteria", criteria}, {"percentiles", {50}}, {"execution", execution}}));
}

// Copies the plan and the state into shared const objects, so each payload stands on its own. The
// default argument is a list holding one default assignment, not an empty list: a caller that
// names no runs gets exactly one. Run claims stay null and the batch index 0, so the worker makes
// its whole list itself.
SimulationWorkerPayload payloadOf(const FinancialPlan& plan, const CurrentFinancialState& state,
                                  std::shared_ptr<const SimulationRequest> request,
                                  std::vector<SimulationRunAssignment> assignments = {{}}) {
  SimulationWorkerPayload payload;
  payload.plan = std::make_shared<const FinancialPlan>(plan);
  payload.currentFinancialState = std::make_shared<const CurrentFinancialState>(state);
  payload.request = std::move(request);
  payload.runAssignments = std::move(assignments);
  return payload;
}

FinancialPlan livingPlan(int64_t firstYear, int64_t lastYear) {
  return planOf(firstYear, lastYear, Json::parse(livingExpenses));
}

// Gives run i the seed 7 + i * 1,048,583: run 0 gets 7, run 1 gets 1,048,590 and run 2 gets
// 2,097,173. The seed depends on the index alone, so a longer list starts with the same runs as a
// shorter one.
std::vector<SimulationRunAssignment> seededAssignments(int64_t count) {
  std::vector<SimulationRunAssignment> assignments;
  for (int64_t i = 0; i < count; ++i) assignments.push_back({.runIndex = i, .seed = 7 + i * 1'048'583});
  return assignments;
}

// Everything a detailed run reports, as text.
std::string detailedReportOf(const FinancialPlanRunner& runner, RunScratch* scratch = nullptr) {
  // A null scratch gives the run working memory of its own, which makes the reference report; a
  // scratch passed in may hold what earlier runs left.
  const auto execution = runner.createExecution(
      {.emitSnapshots = true, .emitSummaries = true, .emitFinancialSnapshots = true}, std::nullopt, scratch);
  Json report = Json::object();
  // Running out of money is an outcome to report here, not an error of the helper. The text is
  // kept and the code goes on, so the snapshots and summaries made before the failure are compared
  // too. Other errors pass through and fail the test.
  try {
    execution->processAll();
  } catch (const InsufficientFundsError& error) {
    report["failure"] = error.what();
  }
  report["terminated"] = execution->terminated();
  // The arrays come into being with their first element. A run that emitted no snapshot therefore
  // has no "snapshots" key at all, and its report differs from that of a run that emitted one.
  for (const PlanProjectionSnapshot& snapshot : execution->snapshots())
    report["snapshots"].push_back(snapshot.toJson());
  for (const ProjectionPeriodSummary& summary : execution->summaries()) report["summaries"].push_back(summary.toJson());
  // Each entity becomes a pair of id and value, in the order the execution iterates them, so a
  // changed order shows up in the report as well as a changed figure.
  for (const auto& [id, entity] : execution->currentEntities()) report["entities"].push_back({id, entity->value});
  // Comparing text makes the check exact: a difference in the last printed digit of one number is
  // enough to tell two reports apart.
  return report.dump();
}

// A detailed run inside a worker's batch reuses the scratch earlier runs filled, a batch run's
// among them; it must report what a run of its own scratch reports, also when it runs out of
// money early.
TEST(SimulationWorkerTest, DetailedRunsOfAWorkersScratchReportWhatRunsOfTheirOwnReport) {
  // Spending of 150,000 a year against 310,000 of cash and investments lasts a little over two
  // years, far less than the ten years planned. The run therefore breaks off in the middle and
  // leaves a partly used scratch behind.
  const char* const costlyLiving = R"({
    "expenses": [{"id": "living", "name": "Living", "type": "livingExpense", "annualAmount": 150000.0,
                  "frequency": "monthly", "inflationAdjusted": true}]})";
  for (const char* sections : {livingExpenses, costlyLiving}) {
    const FinancialPlanRunner runner(planOf(2030, 2039, Json::parse(sections)), stateOf(investedHousehold, newYear2030),
                                     {}, std::nullopt, std::nullopt);
    // Made without the shared scratch, so nothing from an earlier run can reach this report. It is
    // the yardstick for both reports below.
    const std::string stepped = detailedReportOf(runner);
    std::vector<std::string> shared;
    RunScratch scratch;
    // The batch run goes first so that the detailed runs meet a scratch filled by the other mode.
    // Its execution is a temporary and is gone before the next run borrows the scratch.
    try {
      runner.createExecution({}, std::nullopt, &scratch)->processAll();
    } catch (const InsufficientFundsError&) {
      // The costly plan's batch run runs out of money too; what it left in the scratch counts.
    }
    // The first of these reports follows a batch run and the second follows a detailed run, so
    // both kinds of leftovers are covered.
    for (int run = 0; run < 2; ++run) shared.push_back(detailedReportOf(runner, &scratch));
    EXPECT_EQ(shared[0], stepped) << sections;
    EXPECT_EQ(shared[1], stepped) << sections;
  }
  // The costly plan does run out of money, the other does not.
  const FinancialPlanRunner costly(planOf(2030, 2039, Json::parse(costlyLiving)),
                                   stateOf(investedHousehold, newYear2030), {}, std::nullopt, std::nullopt);
  // Guards the loop above: if the costly plan stayed funded, the comparison would still pass but
  // would say nothing about runs that end early.
  EXPECT_NE(detailedReportOf(costly).find("Insufficient funds"), std::string::npos);
}

TEST(SimulationWorkerRunTest, AZeroVolatilityMarketIsTheDeterministicOne) {
  const FinancialPlan plan = livingPlan(2030, 2039);
  const CurrentFinancialState state = stateOf(investedHousehold, newYear2030);
  // The plan's own market is 6 % growth and 4 % bonds; the scenarios replace them by 5 % and 3 %.
  const Json constants{{"capitalGrowthRate", constantOf(0.05)}, {"bondYield", constantOf(0.03)}};
  // The means equal the constants above and the deviations are 0, so whatever the generator draws,
  // each year's rate has to come out as the mean.
  const Json randoms{{"capitalGrowthRate", randomOf(0.05, 0.0)}, {"bondYield", randomOf(0.03, 0.0)}};
  // Keeping summaries or not decides which way the worker runs the plan, so the same claims are
  // checked on both ways.
  for (const bool summaries : {true, false}) {
    SCOPED_TRACE(summaries ? "with summaries" : "batch mode");
    const Json execution{{"retainRunSummaries", summaries}};
    const auto deterministic = runSimulationWorkerBatch(
        payloadOf(plan, state, requestOf(scenarioOf("deterministic", {{"assumptions", constants}}), execution)));
    const auto random = runSimulationWorkerBatch(
        payloadOf(plan, state, requestOf(scenarioOf("randomAnnualRate", {{"assumptions", randoms}}), execution),
                  seededAssignments(1)));
    // This scenario names no assumptions, which leaves the plan's own 6 % and 4 % in force. It is
    // the contrast that shows the constants above have an effect.
    const auto planMarket =
        runSimulationWorkerBatch(payloadOf(plan, state, requestOf(scenarioOf("deterministic"), execution)));
    // Overrides replace the scenario's market as it replaces the plan's.
    Json overridden = scenarioOf("deterministic", {{"assumptions", {{"capitalGrowthRate", constantOf(0.09)}}}});
    // The scenario itself asks for 9 % growth and says nothing about bonds. The overrides set
    // both, so growth has to fall from 9 % to 5 % and bonds from the plan's 4 % to 3 % before this
    // run can match the deterministic one.
    overridden["assumptionOverrides"] = constants;
    const auto overrides = runSimulationWorkerBatch(payloadOf(plan, state, requestOf(overridden, execution)));

    ASSERT_EQ(deterministic.size(), 1u);
    ASSERT_EQ(random.size(), 1u);
    EXPECT_TRUE(deterministic[0].success);
    EXPECT_EQ(random[0].terminationReason, "completed");
    // A cent of slack is allowed because the random market reaches the same rates by another path.
    EXPECT_NEAR(random[0].finalNetWorth, deterministic[0].finalNetWorth, cent);
    EXPECT_NEAR(random[0].finalNetWorthInflationAdjusted, deterministic[0].finalNetWorthInflationAdjusted, cent);
    // Exact on purpose: both are deterministic runs with the same constants, and where the
    // constants were written must not change a single bit of the result.
    EXPECT_EQ(overrides[0].finalNetWorth, deterministic[0].finalNetWorth);
    // The scenario's market really replaced the plan's: 6 % growth ends far richer than 5 %.
    EXPECT_GT(planMarket[0].finalNetWorth, deterministic[0].finalNetWorth + 10000);
    // Summaries are present exactly when the request asked to retain them; otherwise the field
    // stays empty instead of holding an empty list.
    EXPECT_EQ(deterministic[0].summaries.has_value(), summaries);
  }
}

// The worker hands each run's summaries over to its result: they, and the figures read from the
// last of them, are the ones a run of the plan on its own makes.
TEST(SimulationWorkerRunTest, ARunKeepingSummariesReportsTheSummariesOfItsExecution) {
  const FinancialPlan plan = livingPlan(2030, 2039);
  const CurrentFinancialState state = stateOf(investedHousehold, newYear2030);
  const FinancialPlanRunner runner(plan, state, {}, std::nullopt, std::nullopt);
  // Only summaries are emitted, made without the worker, so the worker's result can be held
  // against an execution it had no part in.
  const auto execution = runner.createExecution({.emitSummaries = true});
  execution->processAll();
  // One summary for each year from 2030 through 2039. Asserted before the worker runs, so that the
  // comparison below cannot pass on two empty lists.
  ASSERT_EQ(execution->summaries().size(), 10u);

  const auto results = runSimulationWorkerBatch(
      payloadOf(plan, state, requestOf(scenarioOf("deterministic"), {{"retainRunSummaries", true}})));
  ASSERT_EQ(results.size(), 1u);
  const SimulationRunResult& run = results[0];
  ASSERT_TRUE(run.summaries.has_value());
  ASSERT_EQ(run.summaries->size(), execution->summaries().size());
  for (size_t year = 0; year < run.summaries->size(); ++year) {
    // Comparing the JSON text covers what a summary writes out in one step and prints both
    // versions when they differ.
    EXPECT_EQ((*run.summaries)[year].toJson().dump(), execution->summaries()[year].toJson().dump());
  }
  EXPECT_EQ(run.snapshotCount, 10);
  EXPECT_EQ(run.finalNetWorth, execution->summaries().back().totalNetworth());
  // The inflation-adjusted figure is the last net worth divided by the last relative index: with
  // an index of 1.25, for example, 500,000 would be reported as 400,000. Exact equality holds only
  // if the worker divides the same two numbers.
  EXPECT_EQ(run.finalNetWorthInflationAdjusted,
            execution->summaries().back().totalNetworth() / execution->summaries().back().relativeInflationIndex);
}

// A run's result may depend on its assignment alone, not on its place in the list or on the runs
// made before it. That is what allows a simulation to be split over any number of workers.
TEST(SimulationWorkerRunTest, ASeededBatchGivesTheSameRunsAgainAndInAnySplit) {
  const FinancialPlan plan = livingPlan(2030, 2039);
  const CurrentFinancialState state = stateOf(investedHousehold, newYear2030);
  const auto request =
      requestOf(scenarioOf("randomAnnualRate", {{"assumptions", {{"capitalGrowthRate", randomOf(0.05, 0.15)}}}}),
                {{"retainRunSummaries", false}});
  const std::vector<SimulationRunAssignment> assignments = seededAssignments(4);

  const auto whole = runSimulationWorkerBatch(payloadOf(plan, state, request, assignments));
  const auto again = runSimulationWorkerBatch(payloadOf(plan, state, request, assignments));
  // Dealt round robin over two workers, and one run on its own.
  const auto evens = runSimulationWorkerBatch(payloadOf(plan, state, request, {assignments[0], assignments[2]}));
  // Listed backwards, run 3 before run 1, so that the order inside a batch is tested as well as
  // the split.
  const auto odds = runSimulationWorkerBatch(payloadOf(plan, state, request, {assignments[3], assignments[1]}));
  // The payload carries its default assignment, but the run made is the one passed as the second
  // argument. It has to match run 2 of the whole batch although no runs came before it.
  const auto single = runSimulationWorker(payloadOf(plan, state, request), assignments[2]);

  ASSERT_EQ(whole.size(), 4u);
  // Puts the split results back in run order. Odds ran as 3 then 1, so run 1 is odds[1] and run 3
  // is odds[0].
  const std::vector<const SimulationRunResult*> split{&evens[0], &odds[1], &evens[1], &odds[0]};
  // Results come back in the order of the assignments, with index and seed copied from them. The
  // net worth is compared exactly, since a repeated seed has to repeat each draw.
  for (size_t i = 0; i < whole.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(whole[i].runIndex, static_cast<int64_t>(i));
    EXPECT_EQ(whole[i].seed, assignments[i].seed);
    EXPECT_EQ(again[i].finalNetWorth, whole[i].finalNetWorth);
    EXPECT_EQ(split[i]->runIndex, whole[i].runIndex);
    EXPECT_EQ(split[i]->finalNetWorth, whole[i].finalNetWorth);
    EXPECT_EQ(split[i]->finalNetWorthInflationAdjusted, whole[i].finalNetWorthInflationAdjusted);
  }
  EXPECT_EQ(single.finalNetWorth, whole[2].finalNetWorth);
  // The seeds matter: with a 15 % deviation no two runs end alike.
  EXPECT_NE(whole[0].finalNetWorth, whole[1].finalNetWorth);
  EXPECT_NE(whole[1].finalNetWorth, whole[2].finalNetWorth);
}

// Workers running at the same time each draw from a source of their own: a source shared
// between them would interleave their draws and change their runs.
TEST(SimulationWorkerRunTest, WorkersRunningAtOnceGiveTheSeededRunsOfAWorkerAlone) {
  const FinancialPlan plan = livingPlan(2030, 2039);
  const CurrentFinancialState state = stateOf(investedHousehold, newYear2030);
  // Two random assumptions make a run draw for growth and for inflation. Draws lost to another
  // thread would show in the net worth, in the inflation index or in both.
  const auto request = requestOf(
      scenarioOf("randomAnnualRate",
                 {{"assumptions", {{"capitalGrowthRate", randomOf(0.05, 0.15)}, {"inflation", randomOf(0.03, 0.01)}}}}),
      {{"retainRunSummaries", false}});
  const std::vector<SimulationRunAssignment> assignments = seededAssignments(4);
  const auto alone = runSimulationWorkerBatch(payloadOf(plan, state, request, assignments));

  constexpr int workers = 3;
  // Sized before the threads start and not resized while they run: each thread holds a reference
  // to its own element and writes only there, so the results need no lock.
  std::vector<std::vector<SimulationRunResult>> atOnce(workers);
  {
    // The threads join when this vector goes out of scope at the end of the block. That has to
    // happen before the results are read below.
    std::vector<std::jthread> threads;
    for (auto& results : atOnce) {
      threads.emplace_back([&] {
        // Repeating the batch keeps the threads busy side by side for longer. Each pass overwrites
        // the last one, so the results of the third are compared.
        for (int repeat = 0; repeat < 3; ++repeat) {
          results = runSimulationWorkerBatch(payloadOf(plan, state, request, assignments));
        }
      });
    }
  }
  for (const auto& results : atOnce) {
    ASSERT_EQ(results.size(), alone.size());
    for (size_t i = 0; i < alone.size(); ++i) {
      EXPECT_EQ(results[i].finalNetWorth, alone[i].finalNetWorth) << i;
      EXPECT_EQ(results[i].totalRelativeInflationIndex, alone[i].totalRelativeInflationIndex) << i;
    }
  }
}

// A factory parameter of the wrong kind is refused where it is used: the stock flag when the
// worker sets up, before any run, the inflation flag by each run.
TEST(SimulationWorkerRunTest, AFlagOfTheWrongKindFailsWhereItIsUsed) {
  const FinancialPlan plan = livingPlan(2030, 2034);
  const CurrentFinancialState state = stateOf(investedHousehold, newYear2030);
  const Json stocks = Json::array({{{"columnName", "sp500"}, {"weight", 1.0}}});
  // The month index counts years times twelve, so 24012 is January 2001, and twelve months reach
  // to December 2001.
  const Json window{{"datasetMinMonthIndex", 24012}, {"datasetMonths", 12}};
  // No message means that the batch is expected to succeed and return nothing; otherwise the error
  // text has to match exactly.
  struct Case {
    const char* name;
    Json factoryParams;
    std::vector<SimulationRunAssignment> assignments;
    std::optional<std::string> message;
  };
  // The first two cases have no runs, which separates setup from running. The bad stock flag fails
  // even so, because the worker reads it while setting up; the bad inflation flag goes unnoticed
  // until the third case gives the worker a run.
  const Case cases[] = {
      {"stock flag, no runs",
       {{"includeCapitalGrowth", "yes"}, {"stockInvestmentCombos", stocks}},
       {},
       R"(Expected a boolean for "includeCapitalGrowth", got "yes")"},
      {"inflation flag, no runs", {{"includeInflation", 1}, {"stockInvestmentCombos", stocks}}, {}, std::nullopt},
      {"inflation flag, one run",
       {{"includeInflation", 1}, {"stockInvestmentCombos", stocks}},
       {{.seed = 1, .runParams = window}},
       R"(Expected a boolean for "includeInflation", got 1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto payload =
        payloadOf(plan, state, requestOf(scenarioOf("historicalBlockBootstrap", c.factoryParams)), c.assignments);
    if (!c.message) {
      EXPECT_TRUE(runSimulationWorkerBatch(payload).empty());
      continue;
    }
    // A wrong kind of value is a TypeError, unlike the ArgumentError for values that are missing
    // or not supported. An error of another type is not caught here and fails the test by itself.
    try {
      runSimulationWorkerBatch(payload);
      ADD_FAILURE() << "no error";
    } catch (const TypeError& error) {
      EXPECT_EQ(std::string(error.what()), *c.message);
    }
  }
}

// Plays out two workers one after the other on a single thread, so which runs are left over is
// fixed in advance and the outcome does not depend on timing.
TEST(SimulationWorkerRunTest, AWorkerDoneWithItsRunsMakesTheOthersUnclaimedOnesAsTheirOwnWorkerWould) {
  const FinancialPlan plan = livingPlan(2030, 2039);
  const CurrentFinancialState state = stateOf(investedHousehold, newYear2030);
  const auto request =
      requestOf(scenarioOf("randomAnnualRate", {{"assumptions", {{"capitalGrowthRate", randomOf(0.05, 0.15)}}}}),
                {{"retainRunSummaries", false}});
  const std::vector<SimulationRunAssignment> assignments = seededAssignments(5);
  // Holds all five runs in index order, so a run's index is also its position here. The comparison
  // below relies on that.
  const auto alone = runSimulationWorkerBatch(payloadOf(plan, state, request, assignments));

  // Runs 0, 2 and 4 are batch 0's, 1 and 3 batch 1's; batch 0's worker has started on run 0
  // when batch 1's worker has made its own runs.
  const std::vector<std::vector<SimulationRunAssignment>> batches{{assignments[0], assignments[2], assignments[4]},
                                                                  {assignments[1], assignments[3]}};
  // Both payloads have to point to this same object: a claim made by one worker keeps the other
  // from making the run again. The batches given here must match the payloads' assignment lists,
  // because claims go by batch and position.
  const auto claims = std::make_shared<SimulationRunClaims>(batches);
  // Takes batch 0's first position, run 0, before any worker starts. It stands for a run in
  // progress, so neither worker may make it.
  ASSERT_TRUE(claims->claim(0, 0));
  SimulationWorkerPayload second = payloadOf(plan, state, request, batches[1]);
  second.runClaims = claims;
  second.batchIndex = 1;
  const auto secondMade = runSimulationWorkerBatch(second);
  // Batch index 0 is the default, so it needs no setting. By now position 0 was claimed by hand
  // and positions 1 and 2 by the second worker, which leaves nothing to make.
  SimulationWorkerPayload first = payloadOf(plan, state, request, batches[0]);
  first.runClaims = claims;
  const auto firstMade = runSimulationWorkerBatch(first);

  // Two runs of its own and two leftovers, runs 4 and 2. Run 0 is missing because it was already
  // claimed.
  ASSERT_EQ(secondMade.size(), 4u);
  EXPECT_TRUE(firstMade.empty()) << "every run of batch 0 but the started one was taken";
  // Its own runs in order, then batch 0's last first; each as the worker alone made it.
  const std::vector<int64_t> order{1, 3, 4, 2};
  // Leftovers are taken from the end of the other batch, away from where its own worker is moving
  // forward. The results are in the order they were made, so they are matched by run index and not
  // by position.
  for (size_t i = 0; i < order.size(); ++i) {
    SCOPED_TRACE(order[i]);
    const SimulationRunResult& expected = alone[static_cast<size_t>(order[i])];
    EXPECT_EQ(secondMade[i].runIndex, order[i]);
    EXPECT_EQ(secondMade[i].seed, expected.seed);
    EXPECT_EQ(secondMade[i].finalNetWorth, expected.finalNetWorth);
    EXPECT_EQ(secondMade[i].finalNetWorthInflationAdjusted, expected.finalNetWorthInflationAdjusted);
    EXPECT_EQ(secondMade[i].success, expected.success);
  }
}

TEST(SimulationWorkerRunTest, TheTerminationReasonNamesTheFirstFailedCriterion) {
  const FinancialPlan plan = livingPlan(2030, 2034);
  const CurrentFinancialState state = stateOf(investedHousehold, newYear2030);
  struct Case {
    const char* name;
    double minimum;
    bool success;
    const char* reason;
  };
  // 310,000 at the start, 30,000 a year out and growth on top: well above 100,000, below 10 million.
  const Case cases[] = {{"every criterion passes", 100000.0, true, "completed"},
                        {"the net worth falls short", 10'000'000.0, false, "final_net_worth_below_minimum"}};
  // The deterministic run is the same in both cases and only the minimum changes, so a different
  // outcome can come only from the net worth criterion.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto results = runSimulationWorkerBatch(
        payloadOf(plan, state, requestOf(scenarioOf("deterministic"), Json::object(), c.minimum)));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].success, c.success);
    EXPECT_EQ(results[0].terminationReason, c.reason);
    ASSERT_EQ(results[0].criterionResults.size(), 2u);
    // The first criterion passes either way. The reason therefore has to come from the second one,
    // and a failed criterion leaves the results of the others as they are.
    EXPECT_TRUE(results[0].criterionResults[0].passed);
    EXPECT_EQ(results[0].criterionResults[1].passed, c.success);
  }
}

// 5,500 of cash and nothing else, 1,000 spent at each month end from January 2030.
TEST(SimulationWorkerRunTest, AFailedWithdrawalEndsTheRunAtItsPayment) {
  Json sections = Json::parse(R"({"expenses": [{"id": "living", "name": "Living", "type": "livingExpense",
                                                "annualAmount": 12000.0, "frequency": "monthly"}]})");
  // With all rates at zero and an expense that is not adjusted for inflation, each payment stays
  // 1,000 and the cash earns nothing, so the failing month can be counted by hand.
  sections["assumptions"] = testing::constantAssumptions(0.0, 0.0, 0.0);
  const FinancialPlan plan = planOf(2030, 2034, sections);
  const CurrentFinancialState state = stateOf(
      R"({"cashAccounts": [{"id": "checking", "name": "Checking", "type": "cash", "balance": 5500.0}]})", newYear2030);
  // Asks for yearly net worth so that its absence at the end of the test comes from the early
  // failure and not from a setting left off.
  const auto results = runSimulationWorkerBatch(
      payloadOf(plan, state, requestOf(scenarioOf("deterministic"), {{"retainYearlyNetWorth", true}})));

  ASSERT_EQ(results.size(), 1u);
  const SimulationRunResult& run = results[0];
  EXPECT_FALSE(run.success);
  EXPECT_EQ(run.terminationReason, "insufficient_funds");
  // January to May leave 500; June's 1,000 finds only those.
  ASSERT_EQ(run.criterionResults.size(), 2u);
  // The failure goes to both criteria with the same reason and details, the net worth one
  // included, since the run never got to a final figure. Funded is requested minus remaining:
  // 1,000 - 500 = 500.
  for (const SimulationCriterionResult& criterion : run.criterionResults) {
    EXPECT_FALSE(criterion.passed);
    EXPECT_EQ(criterion.reason, "insufficient_funds");
    EXPECT_EQ(criterion.details["fundingFailureCategory"], "expenseWithdrawal");
    EXPECT_EQ(criterion.details["requested"], 1000.0);
    EXPECT_EQ(criterion.details["funded"], 500.0);
    EXPECT_EQ(criterion.details["remaining"], 500.0);
  }
  EXPECT_EQ(run.criterionResults[0].criterionId, "funded");
  EXPECT_EQ(run.criterionResults[1].criterionId, "comfortable");
  // The run ends at the payment that failed, on the last day of June, and not at the plan's end in
  // 2034.
  EXPECT_EQ(run.endedAt.toUtc().year(), 2030);
  EXPECT_EQ(run.endedAt.toUtc().month(), 6);
  EXPECT_EQ(run.endedAt.toUtc().day(), 30);
  EXPECT_EQ(run.terminationEventTime, run.endedAt);
  // The starting month counts, so January through June makes 6 and not 5.
  EXPECT_EQ(run.elapsedMonths, 6);
  // No year end was reached.
  EXPECT_EQ(run.snapshotCount, 0);
  EXPECT_FALSE(run.lastSnapshotDate.has_value());
  // Requested above, yet the field stays empty instead of holding an empty list, because the run
  // closed no year.
  EXPECT_FALSE(run.yearlyNetWorth.has_value());
}

// An error while the runner is set up is recorded in each run's result and does not leave the
// batch. The callers still get one result for each assignment, in order.
TEST(SimulationWorkerRunTest, ASetUpThatFailsFailsEveryRunWithoutAnExecution) {
  const FinancialPlan funded = livingPlan(2030, 2034);
  // The plan shares its policy as const, so the test changes a copy and gives it to a new plan;
  // `funded` keeps the original.
  ExpenseWithdrawalPolicy policy = *funded.taxPolicy;
  // Asks for a minimum of 100 in an account the state does not have, which the setup refuses by
  // naming the id.
  policy.minimumCashByAccountId.insertOrAssign("nowhere", 100.0);
  const FinancialPlan plan = funded.copyWith({.taxPolicy = std::make_shared<const ExpenseWithdrawalPolicy>(policy)});
  const CurrentFinancialState state = stateOf(investedHousehold, DateTime::utc(2030, 3, 10));
  const auto results = runSimulationWorkerBatch(payloadOf(plan, state, requestOf(scenarioOf("deterministic")),
                                                          {{.runIndex = 0}, {.runIndex = 1, .runParams = {{"k", 1}}}}));

  ASSERT_EQ(results.size(), 2u);
  for (const SimulationRunResult& run : results) {
    EXPECT_FALSE(run.success);
    EXPECT_EQ(run.terminationReason, "run_exception");
    // With no execution there is no event to date the end by, so the state's own date is used.
    // Elapsed months count the month it falls in, which gives 1 and not 0.
    EXPECT_EQ(run.endedAt, state.currentDate);
    EXPECT_EQ(run.elapsedMonths, 1);
    EXPECT_EQ(run.snapshotCount, 0);
    EXPECT_FALSE(run.lastSnapshotDate.has_value());
    // Fixed figures for a run that never started: no net worth, and an index of 1.0, which stands
    // for no inflation and keeps a division by it harmless.
    EXPECT_EQ(run.finalNetWorth, 0.0);
    EXPECT_EQ(run.finalNetWorthInflationAdjusted, 0.0);
    EXPECT_EQ(run.totalRelativeInflationIndex, 1.0);
    EXPECT_FALSE(run.summaries.has_value());
    ASSERT_EQ(run.criterionResults.size(), 2u);
    for (const SimulationCriterionResult& criterion : run.criterionResults) {
      EXPECT_FALSE(criterion.passed);
      EXPECT_EQ(criterion.reason, "run_exception");
      EXPECT_EQ(criterion.details, Json({{"error", "Unknown cash floor account id: nowhere"}}));
    }
  }
  // The index and the parameters come from the assignment, so a failed run can still be matched to
  // what was asked for.
  EXPECT_EQ(results[1].runIndex, 1);
  EXPECT_EQ(results[1].runParams.toJson(), Json({{"k", 1}}));
}

TEST(SimulationWorkerRunTest, APlanThatEndsMidYearSucceedsWhenFundedToItsEnd) {
  Json sections = Json::parse(livingExpenses);
  // Sets an end in the middle of the last year, so the final period is six months long and has no
  // year end of its own.
  sections["endDate"] = "2032-06-30T00:00:00Z";
  const FinancialPlan plan = planOf(2030, 2032, sections);
  const CurrentFinancialState state = stateOf(investedHousehold, newYear2030);
  for (const bool summaries : {true, false}) {
    SCOPED_TRACE(summaries ? "with summaries" : "batch mode");
    const auto results = runSimulationWorkerBatch(
        payloadOf(plan, state, requestOf(scenarioOf("deterministic"), {{"retainRunSummaries", summaries}})));
    ASSERT_EQ(results.size(), 1u);
    const SimulationRunResult& run = results[0];
    EXPECT_TRUE(run.success) << run.terminationReason.value_or("");
    EXPECT_EQ(run.terminationReason, "completed");
    ASSERT_TRUE(run.lastSnapshotDate.has_value());
    // A last snapshot before the plan's end would mean that the closing half year was left out.
    // The snapshots expected are those of December 2030, December 2031 and June 2032.
    EXPECT_FALSE(run.lastSnapshotDate->isBefore(plan.endDate)) << run.lastSnapshotDate->toIso8601String();
    // The run closes its last period on the plan's last day: two year ends, then half a year.
    EXPECT_EQ(run.lastSnapshotDate->toUtc().month(), 6);
    EXPECT_EQ(run.lastSnapshotDate->toUtc().day(), 30);
    EXPECT_EQ(run.snapshotCount, 3);
    // January 2030 through June 2032.
    EXPECT_EQ(run.elapsedMonths, 30);
  }
}

TEST(SimulationWorkerRunTest, AStopRequestEndsTheBatchBeforeItsNextRun) {
  const FinancialPlan plan = livingPlan(2030, 2032);
  const CurrentFinancialState state = stateOf(investedHousehold, newYear2030);
  SimulationWorkerPayload payload = payloadOf(plan, state, requestOf(scenarioOf("deterministic")),
                                              {{.runIndex = 0}, {.runIndex = 1}, {.runIndex = 2}});
  std::stop_source stop;
  int finished = 0;
  payload.stopToken = stop.get_token();
  // Called on the thread that runs the batch, here the test's own, so the counter needs no lock.
  // The stop is requested after the second run has finished, and the worker sees it when it asks
  // before the third.
  payload.runFinished = [&] {
    if (++finished == 2) stop.request_stop();
  };

  const auto results = runSimulationWorkerBatch(payload);
  EXPECT_EQ(finished, 2);
  // A stop keeps the runs already made: the list is shorter than the assignments but holds the
  // finished results in order, and the batch does not throw.
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[1].runIndex, 1);
}

// January to December 2001: the stock return is 10 % in May and 0 otherwise, the dividend yield
// 2 % every month.
void writeOneYearOfReturns(const TempHistoricalDatasetFolder& temp) {
  // The header names the columns. The row for May reads "2001-05,0.1,0,0.02" and the row for
  // January "2001-01,0,0,0.02"; months below 10 get a leading zero to fit the YYYY-MM form.
  std::string text = "YYYY-MM,sp500,bond_10y,sp500_dividend_yield\n";
  for (int month = 1; month <= 12; ++month) {
    text += "2001-" + std::string(month < 10 ? "0" : "") + std::to_string(month) + "," + (month == 5 ? "0.1" : "0") +
            ",0,0.02\n";
  }
  temp.writePerformance(text);
}

TEST(SimulationWorkerRunTest, AResampledHistoryRunRepeatsWithItsSeed) {
  // Has to stay in scope until the last run that reads the dataset, because the payload keeps only
  // the path of the folder.
  const TempHistoricalDatasetFolder temp;
  writeOneYearOfReturns(temp);
  const FinancialPlan plan = livingPlan(2030, 2034);
  const CurrentFinancialState state = stateOf(investedHousehold, newYear2030);
  // The dataset written above has columns for stocks, bonds and dividends but none for inflation,
  // so inflation is switched off.
  const Json params{{"includeInflation", false},
                    {"stockInvestmentCombos", {{{"columnName", "sp500"}, {"weight", 1.0}}}}};
  SimulationWorkerPayload payload = payloadOf(plan, state, requestOf(scenarioOf("historicalBlockBootstrap", params)));
  payload.historicalDatasetBaseDirectory = temp.path();
  // January 2001 is month index 2001 * 12.
  const SimulationRunAssignment runAssignment{
      .runIndex = 3,
      .seed = 11,
      .runParams = {
          {"datasetMinMonthIndex", 24012}, {"datasetMonths", 12}, {"meanBlockMonths", 6}, {"bootstrapVersion", 2}}};

  const SimulationRunResult first = runSimulationWorker(payload, runAssignment);
  // Uses the same payload again, so the first run must leave nothing behind in it that changes the
  // second.
  const SimulationRunResult second = runSimulationWorker(payload, runAssignment);
  EXPECT_TRUE(first.success);
  EXPECT_EQ(first.runParams.toJson(), runAssignment.runParams.toJson());
  EXPECT_EQ(first.seed, 11);
  EXPECT_EQ(second.finalNetWorth, first.finalNetWorth);
  // Its market is the dataset's, not the plan's 6 % a year with no dividends.
  const SimulationRunResult planMarket =
      runSimulationWorker(payloadOf(plan, state, requestOf(scenarioOf("deterministic"))), {});
  // Repeating alone would also hold for a run that ignored the dataset. A different end from the
  // plan's own market shows that the history was used.
  EXPECT_NE(first.finalNetWorth, planMarket.finalNetWorth);
}

// These errors leave the batch as an ArgumentError instead of becoming failed results as a failed
// runner setup does: the request or the assignment itself is wrong, so there is no run to report
// on.
TEST(SimulationWorkerRunTest, APayloadTheRunsCannotBeBuiltFromFailsTheBatch) {
  const FinancialPlan plan = livingPlan(2030, 2034);
  const CurrentFinancialState state = stateOf(investedHousehold, newYear2030);
  const Json stocks = Json::array({{{"columnName", "sp500"}, {"weight", 1.0}}});
  const Json historical{{"includeInflation", false}, {"stockInvestmentCombos", stocks}};
  const Json window{{"datasetMinMonthIndex", 24012}, {"datasetMonths", 12}};
  // The assignment is given as JSON and read by its own reader, so a case without a seed or
  // without parameters has them absent and not set to some default.
  struct Case {
    const char* name;
    Json scenario;
    Json runAssignment;
    std::string message;
  };
  // The cases for the older stock key show which list was read: the message names
  // "investmentCombos" when the current key is missing or is not a list, while an empty list under
  // the current key counts as given and is named itself. The column name " gold " is trimmed
  // before it is looked up, so the message quotes "gold".
  const Case cases[] = {
      {"historical run without a seed",
       scenarioOf("historicalBlockBootstrap", historical),
       {{"runParams", window}},
       "historicalBlockBootstrap runSpec.seed is required; unseeded runs would redraw their blocks on every "
       "evaluation"},
      {"historical run without its dataset months",
       scenarioOf("historicalBlockBootstrap", historical),
       {{"seed", 1}, {"runParams", {{"datasetMinMonthIndex", 24012}}}},
       "historicalBlockBootstrap runSpec.runParams requires datasetMinMonthIndex and datasetMonths"},
      {"unknown bootstrap version",
       scenarioOf("historicalBlockBootstrap", historical),
       {{"seed", 1}, {"runParams", {{"datasetMinMonthIndex", 24012}, {"datasetMonths", 12}, {"bootstrapVersion", 3}}}},
       "Unsupported historicalBlockBootstrap bootstrapVersion: 3"},
      {"bond yield asked for without bond mixes",
       scenarioOf("historicalBlockBootstrap", {{"includeBondYield", true}, {"stockInvestmentCombos", stocks}}),
       {{"seed", 1}, {"runParams", window}},
       "historicalBlockBootstrap requires non-empty factoryParams.bondInvestmentCombos"},
      {"older stock key with an unknown column",
       scenarioOf("historicalBlockBootstrap", {{"investmentCombos", {{{"columnName", " gold "}, {"weight", 1.0}}}}}),
       {{"seed", 1}, {"runParams", window}},
       "investmentCombos[].columnName \"gold\" is not supported"},
      {"older stock key with a weight as text",
       scenarioOf("historicalBlockBootstrap", {{"investmentCombos", {{{"columnName", "sp500"}, {"weight", "1"}}}}}),
       {{"seed", 1}, {"runParams", window}},
       "investmentCombos[].weight must be numeric"},
      {"older stock key without a column",
       scenarioOf("historicalBlockBootstrap", {{"investmentCombos", {{{"weight", 1.0}}}}}),
       {{"seed", 1}, {"runParams", window}},
       "investmentCombos[].columnName must be non-empty"},
      {"empty stock mixes",
       scenarioOf("historicalBlockBootstrap", {{"stockInvestmentCombos", Json::array()}}),
       {{"seed", 1}, {"runParams", window}},
       "historicalBlockBootstrap requires non-empty factoryParams.stockInvestmentCombos"},
      // Without a list under the current key the older one is read, and named.
      {"no stock mixes at all",
       scenarioOf("historicalBlockBootstrap", {{"stockInvestmentCombos", "sp500"}}),
       {{"seed", 1}, {"runParams", window}},
       "historicalBlockBootstrap requires non-empty factoryParams.investmentCombos"},
      {"random generator in a deterministic scenario",
       scenarioOf("deterministic",
                  {{"assumptions", {{"inflation", constantOf(0.02)}, {"capitalGrowthRate", randomOf(0.05, 0.1)}}}}),
       Json::object(), "Deterministic scenario cannot include random generator for CapitalGrowthRate"},
      // The market's documents fail before the overrides', whatever fails in both.
      {"random generator in a deterministic scenario and a bad override",
       withOverrides(scenarioOf("deterministic", {{"assumptions", {{"capitalGrowthRate", randomOf(0.05, 0.1)}}}}),
                     {{"inflation", "3%"}}),
       Json::object(), "Deterministic scenario cannot include random generator for CapitalGrowthRate"},
      {"random market without a deviation",
       scenarioOf("randomAnnualRate",
                  {{"assumptions", {{"capitalGrowthRate", {{"type", "random"}, {"params", {{"mean", 0.05}}}}}}}}),
       {{"seed", 1}},
       "RandomCapitalGrowthRateGenerator requires mean and stdDev"},
      {"override of a type nobody registered",
       withOverrides(scenarioOf("deterministic"),
                     {{"bondYield", {{"type", "historical"}, {"params", Json::object()}}}}),
       Json::object(), "assumptions.bondYield type \"historical\" is not registered"},
      {"bad override of a resampled history",
       withOverrides(scenarioOf("historicalBlockBootstrap", historical), {{"dividendReinvest", 1}}),
       {{"seed", 1}, {"runParams", window}},
       "assumptions.dividendReinvest must be a boolean or an object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      runSimulationWorkerBatch(
          payloadOf(plan, state, requestOf(c.scenario), {SimulationRunAssignment::fromJson(c.runAssignment)}));
      ADD_FAILURE() << "no error";
    } catch (const ArgumentError& error) {
      // The whole text is compared, because where a payload has more than one fault it is the
      // message that tells which check came first.
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }

  // December 2029 comes before the start month: no month to resample.
  const FinancialPlan backwards = plan.copyWith({.endDate = DateTime::utc(2029, 12, 31)});
  // The state starts in January 2030 and the plan ends the month before, so the number of months
  // to fill is not positive. The seed and the window are valid, which leaves the duration as the
  // only thing to refuse.
  try {
    runSimulationWorkerBatch(payloadOf(backwards, state, requestOf(scenarioOf("historicalBlockBootstrap", historical)),
                                       {{.seed = 1, .runParams = window}}));
    ADD_FAILURE() << "no error";
  } catch (const ArgumentError& error) {
    EXPECT_EQ(std::string(error.what()), "Plan duration must be positive for simulation");
  }
}

TEST(SimulationRunFailureTest, ReadsTheFailedPaymentFromTheErrorItself) {
  const DateTime today = DateTime::utc(2030, 1, 1);
  // Turns the requested amount, and so the funded amount worked out from it, into something that
  // is no number.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    InsufficientFundsError error;
    Json fields;  // beside "error"
    DateTime failureTime;
  };
  // Funded is requested minus remaining: 90.5 - 50.5 = 40 and 1200.25 - 200.5 = 999.75. These
  // fractions are exact in binary, so the details can be compared without a tolerance. The
  // category comes from the kind of payment, with "tax payment" turned into "taxPayment".
  const Case cases[] = {
      {"tax payment",
       InsufficientFundsError("tax payment", 90.5, 50.5, DateTime::utc(2031, 4, 15), "byTaxBucket"),
       {{"fundingFailureCategory", "taxPayment"},
        {"requested", 90.5},
        {"funded", 40.0},
        {"remaining", 50.5},
        {"eventTime", "2031-04-15T00:00:00.000Z"},
        {"strategy", "byTaxBucket"}},
       DateTime::utc(2031, 4, 15)},
      {"expense withdrawal",
       InsufficientFundsError("expense withdrawal", 1200.25, 200.5, DateTime::utc(2031, 6, 30, 23, 59, 59),
                              "byAccountOrder"),
       {{"fundingFailureCategory", "expenseWithdrawal"},
        {"requested", 1200.25},
        {"funded", 999.75},
        {"remaining", 200.5},
        {"eventTime", "2031-06-30T23:59:59.000Z"},
        {"strategy", "byAccountOrder"}},
       DateTime::utc(2031, 6, 30, 23, 59, 59)},
      // The text alone reports figures that are not numbers.
      {"a figure that is no number",
       InsufficientFundsError("expense withdrawal", nan, 10, DateTime::utc(2031, 6, 30), "legacy"), Json::object(),
       today},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SimulationRunFailure failure = SimulationRunFailure::outOfFunds(c.error);
    // The error text is in the details in each case. The structured fields come on top of it, and
    // the case with a figure that is no number adds none.
    Json expected{{"error", c.error.what()}};
    expected.update(c.fields);
    EXPECT_EQ(failure.reason, "insufficient_funds");
    EXPECT_EQ(failure.details, expected);
    // `today` is a fallback. The first two cases return the time of the payment; the last returns
    // `today` although its error carries a date, because that date was left out of the details
    // with the figures.
    EXPECT_EQ(failure.failureTime(today), c.failureTime);
  }
}

TEST(SimulationRunFailureTest, AnyOtherErrorIsARunExceptionWhateverItsText) {
  const DateTime today = DateTime::utc(2030, 1, 1);
  // The first text reads just like a real funding failure, down to its event time. It still has to
  // give "run_exception" and no parsed fields, since the type of the error decides and not its
  // wording.
  for (const std::string text : {"Insufficient funds to cover tax payment. requested=90.5 funded=40 remaining=50.5 "
                                 "eventTime=2031-04-15T00:00:00.000Z strategy=byTaxBucket",
                                 "Cash boundaries must be finite and nonnegative"}) {
    const SimulationRunFailure failure = SimulationRunFailure::runException(StateError(text));
    EXPECT_EQ(failure.reason, "run_exception");
    EXPECT_EQ(failure.details, Json({{"error", text}}));
    EXPECT_EQ(failure.failureTime(today), today);
  }
}

TEST(SimulationWorkerPayloadTest, CrossesAsJsonAndBack) {
  const FinancialPlan plan = livingPlan(2030, 2034);
  // The first assignment has all its fields set and the second only an index, so both the written
  // and the omitted form make the trip.
  SimulationWorkerPayload payload =
      payloadOf(plan, stateOf(investedHousehold, DateTime::utc(2030, 3, 10, 12)),
                requestOf(scenarioOf("randomAnnualRate"), {{"parallelism", 3}}),
                {{.runIndex = 2, .seed = 9, .runParams = {{"datasetMonths", 12}}}, {.runIndex = 5}});
  payload.userContext = UserAccountContext{.users = {{.id = "alex", .birthYear = 1970}}, .stateCode = "NY"};
  payload.taxRulePackBaseDirectory = "/packs";
  payload.historicalDatasetBaseDirectory = "/history";
  payload.collectExecutionDiagnostics = true;

  const Json json = payload.toJson();
  const SimulationWorkerPayload read = SimulationWorkerPayload::fromJson(json);
  // Writing the payload a second time compares the whole map at once. A field that the writer left
  // out both times would go unnoticed, so the lines below read single fields directly.
  EXPECT_EQ(read.toJson(), json);
  // The state was dated at noon, so this also checks that the time of day is kept and not cut to
  // the date.
  EXPECT_EQ(read.currentFinancialState->currentDate, DateTime::utc(2030, 3, 10, 12));
  ASSERT_EQ(read.runAssignments.size(), 2u);
  EXPECT_EQ(read.runAssignments[0].seed, 9);
  EXPECT_EQ(read.runAssignments[1].toJson(), Json({{"runIndex", 5}}));
  EXPECT_EQ(read.request->execution.parallelism, 3);
  EXPECT_TRUE(read.collectExecutionDiagnostics);
}

TEST(SimulationWorkerPayloadTest, ReadsTheMapsLeniently) {
  const Json plan = livingPlan(2030, 2034).toJson();
  Json json{{"plan", plan},
            {"currentFinancialState", Json::object()},
            {"request", requestOf(scenarioOf("deterministic"))->toJson()},
            {"userContext", Json::parse(R"({"users": [{"id": " sam ", "name": " ", "birthYear": 1981.5},
                                                      {"id": "kim"}, {"birthYear": 1990}, 3],
                                            "localityCode": " ny-nyc "})")},
            {"taxRulePackBaseDirectory", "  "},
            {"runSpecs", {7, {{"runIndex", 2.9}}}}};
  // Reads a map with blank, missing and odd values. It must not throw: what can be put right is
  // put right, and what cannot is dropped.
  const SimulationWorkerPayload read = SimulationWorkerPayload::fromJson(json);
  // Without a date, the state is the plan's start.
  EXPECT_EQ(read.currentFinancialState->currentDate, DateTime::utc(2030, 1, 1));
  // Members without an id or a birth year are left out; missing codes take their defaults.
  ASSERT_TRUE(read.userContext.has_value());
  // Of the four members only the first stays: "kim" has no birth year, the third has no id and the
  // fourth is a number. The id loses its spaces, the blank name counts as none, and 1981.5 is cut
  // to 1981.
  ASSERT_EQ(read.userContext->users.size(), 1u);
  EXPECT_EQ(read.userContext->users[0].id, "sam");
  EXPECT_FALSE(read.userContext->users[0].name.has_value());
  EXPECT_EQ(read.userContext->users[0].birthYear, 1981);
  EXPECT_EQ(read.userContext->users[0].birthMonth, 1);
  EXPECT_EQ(read.userContext->countryCode, "USA");
  EXPECT_EQ(read.userContext->localityCode, "NY-NYC");
  EXPECT_EQ(read.userContext->currencyCode, "USD");
  // A folder given as blanks counts as not set and does not become a path of spaces.
  EXPECT_FALSE(read.taxRulePackBaseDirectory.has_value());
  // A run entry that is no object, the 7 here, is kept as a default assignment with index 0, so
  // the number of runs does not change. The index 2.9 is cut to 2 and not rounded to 3.
  ASSERT_EQ(read.runAssignments.size(), 2u);
  EXPECT_EQ(read.runAssignments[0].toJson(), Json({{"runIndex", 0}}));
  EXPECT_EQ(read.runAssignments[1].runIndex, 2);

  // A context without any content reads as no context at all.
  json["userContext"] = Json::object();
  EXPECT_FALSE(SimulationWorkerPayload::fromJson(json).userContext.has_value());
  // Leniency ends at a code of the wrong kind: 840 is a number where text belongs, and it is
  // refused, not converted.
  json["userContext"] = Json{{"countryCode", 840}};
  EXPECT_THROW(SimulationWorkerPayload::fromJson(json), TypeError);

  // Puts a readable context back first; with the numeric country code still in place, that
  // TypeError could come instead of the error expected below.
  json["userContext"] = Json::object();
  json["runSpecs"] = Json{{"runIndex", 0}};
  try {
    SimulationWorkerPayload::fromJson(json);
    ADD_FAILURE() << "no error";
  } catch (const ArgumentError& error) {
    EXPECT_EQ(std::string(error.what()), "worker payload runSpecs must be an array");
  }
}

TEST(SimulationRunAssignmentTest, WritesTheSeedAndParametersOnlyWhenSet) {
  // Comparing the dumped text also fixes the order of the keys, which a comparison of JSON values
  // might not do.
  EXPECT_EQ(SimulationRunAssignment{.runIndex = 4}.toJson().dump(), R"({"runIndex":4})");
  // The extra parentheses keep the commas between the initializers from splitting the expression
  // into several macro arguments.
  EXPECT_EQ((SimulationRunAssignment{.runIndex = 1, .seed = 3, .runParams = {{"datasetMonths", 12}}}.toJson().dump()),
            R"({"runIndex":1,"seed":3,"runParams":{"datasetMonths":12}})");
  // Zero is the first run and therefore valid; -1 below is the nearest value that is refused.
  EXPECT_NO_THROW(SimulationRunDetailRequest{.runIndex = 0}.validate());
  try {
    SimulationRunDetailRequest{.runIndex = -1}.validate();
    ADD_FAILURE() << "no error";
  } catch (const ArgumentError& error) {
    EXPECT_EQ(std::string(error.what()), "simulation.detail.runIndex must be non-negative, got -1");
  }
}

}  // namespace
}  // namespace kestrova::engine
