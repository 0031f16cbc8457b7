// Whole simulations with the real worker on small plans: the answers must not depend on how the
// runs are dealt to threads, and a reported seed must bring the same runs back.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/runner/loop/runner_test_support.h"
#include "engine/simulation/historical_dataset_test_support.h"
#include "engine/simulation/simulation_engine.h"

namespace kestrova::engine {
namespace {

using testing::investedHousehold;
using testing::planOf;
using testing::stateOf;

// Spending heavy enough that some markets run the household dry before the end.
const char* const livingExpenses = R"({
  "expenses": [{"id": "living", "name": "Living", "type": "livingExpense", "annualAmount": 24000.0,
                "frequency": "monthly", "inflationAdjusted": true}]})";

// Two years of monthly history whose months differ, so every resampled path is its own market.
void writeTwoYearsOfHistory(const TempHistoricalDatasetFolder& temp) {
  std::string cpi = "DATE,CPI\n";
  std::string performance = "YYYY-MM,sp500,bond_10y,sp500_dividend_yield\n";
  // Index 0 is January 2001 and index 23 December 2002; index 13, for example, gives year 2002 and
  // month 2.
  for (int index = 0; index < 24; ++index) {
    const int year = 2001 + index / 12;
    const int month = index % 12 + 1;
    const std::string mm = (month < 10 ? "0" : "") + std::to_string(month);
    // Every third month sits on a steeper line than the others, so the index both rises and falls:
    // index 3 gives 102.7 and index 4 gives 100.4.
    cpi +=
        mm + "/01/" + std::to_string(year) + "," + std::to_string(100.0 + index * (index % 3 == 0 ? 0.9 : 0.1)) + "\n";
    // Stock returns cycle through five values from -0.028 to 0.052 and bond returns through four
    // from -0.001 to 0.005. As 5 and 4 share no factor, a pair of returns comes back only after 20
    // months.
    const double stock = (index % 5) * 0.02 - 0.028;
    const double bond = (index % 4) * 0.002 - 0.001;
    performance +=
        std::to_string(year) + "-" + mm + "," + std::to_string(stock) + "," + std::to_string(bond) + ",0.02\n";
  }
  temp.writeCpi(cpi);
  temp.writePerformance(performance);
}

// Two criteria, so that a run can fail by ending too low without ever running dry. The second
// names no basis and is therefore measured in nominal terms.
Json criteria() {
  return Json::array(
      {{{"id", "funded"}, {"type", "neverOutOfFunds"}},
       {{"id", "rich"}, {"type", "minFinalNetWorth"}, {"params", {{"minimumFinalNetWorth", 150000.0}}}}});
}

SimulationRequest requestOf(Json scenario, int64_t parallelism, std::optional<int64_t> seed) {
  Json document{{"scenario", std::move(scenario)},
                {"criteria", criteria()},
                {"percentiles", {10, 50, 90}},
                {"execution", {{"parallelism", parallelism}}}};
  // Without a seed the key is left out altogether, which makes a historical request draw its own.
  if (seed) document["baseSeed"] = *seed;
  return SimulationRequest::fromJson(document);
}

// Blocks of four months on average are short against the 24 months of history, which lets the runs
// mix its months in many ways. The column names must match the header that writeTwoYearsOfHistory
// writes.
Json historicalScenario() {
  return {{"id", "history"},
          {"name", "History"},
          {"factoryType", "historicalBlockBootstrap"},
          {"runCount", 12},
          {"factoryParams",
           {{"meanBlockMonths", 4},
            {"stockInvestmentCombos", {{{"columnName", "sp500"}, {"weight", 1.0}}}},
            {"bondInvestmentCombos", {{{"columnName", "bond_10y"}, {"weight", 1.0}}}}}}};
}

// Draws growth and inflation from distributions instead of the history files, so the thread test
// also covers a scenario that resolves no base seed of its own.
Json randomScenario() {
  const auto random = [](double mean, double stdDev) {
    return Json{{"type", "random"}, {"params", {{"mean", mean}, {"stdDev", stdDev}}}};
  };
  return {{"id", "random"},
          {"name", "Random"},
          {"factoryType", "randomAnnualRate"},
          {"runCount", 12},
          {"factoryParams",
           {{"assumptions", {{"capitalGrowthRate", random(0.05, 0.18)}, {"inflation", random(0.03, 0.02)}}}}}};
}

// What a simulation answered, without the parts that name the moment it ran.
std::string answerOf(const SimulationResult& result) {
  // The result id and the run date come from the clock in SimulationEngine::run and would differ
  // between equal simulations. Dumping the rest to one text compares every written figure exactly,
  // with no tolerance.
  Json runs = Json::array();
  for (const SimulationRunResult& run : result.runResults) runs.push_back(run.toJson());
  return Json{{"metrics", result.metrics.toJson()}, {"runs", runs}}.dump();
}

// Gives each test its own folder of history files, plan and starting state, and runs requests
// through the default engine with its real collaborators.
class SimulationEndToEndTest : public ::testing::Test {
 protected:
  SimulationEndToEndTest() { writeTwoYearsOfHistory(temp_); }

  SimulationResult simulate(const SimulationRequest& request) const {
    SimulationRunOptions options;
    // The files live in a temporary folder, so every call has to point the engine at it; the
    // detail test does the same with its own options.
    options.historicalDatasetBaseDirectory = temp_.path();
    return SimulationEngine::defaultEngine().run(plan_, state_, request, options);
  }

  TempHistoricalDatasetFolder temp_;
  // The plan runs beyond the state's date of 1 January 2030, as the engine refuses a plan that is
  // already over when the runs start.
  FinancialPlanPtr plan_ = std::make_shared<const FinancialPlan>(planOf(2030, 2041, Json::parse(livingExpenses)));
  CurrentFinancialState state_ = stateOf(investedHousehold, DateTime::utc(2030, 1, 1));
};

TEST_F(SimulationEndToEndTest, SeededRunsAreTheSameOnOneTwoOrFiveWorkers) {
  for (const Json& scenario : {historicalScenario(), randomScenario()}) {
    // The run on one worker is the yardstick for the others.
    const SimulationResult alone = simulate(requestOf(scenario, 1, 977));
    // The fixture must tell markets apart, or equal answers would prove nothing.
    ASSERT_GT(alone.metrics.successCount, 0) << scenario["id"];
    ASSERT_GT(alone.metrics.failureCount, 0) << scenario["id"];
    // Twelve runs do not divide evenly by five: the batches start with 3, 3, 2, 2 and 2 runs,
    // which gives workers that finish early a chance to take over runs from others.
    for (const int64_t workers : {2, 5}) {
      EXPECT_EQ(answerOf(simulate(requestOf(scenario, workers, 977))), answerOf(alone))
          << scenario["id"] << " on " << workers << " workers";
    }
  }
}

// Covers the path on which the engine draws the seed itself and must report the very one it used.
TEST_F(SimulationEndToEndTest, AnUnseededHistoryReportsTheSeedThatBringsItsRunsBack) {
  const SimulationResult drawn = simulate(requestOf(historicalScenario(), 3, std::nullopt));
  ASSERT_TRUE(drawn.resolvedBaseSeed.has_value());

  // The worker count changes from 3 to 5 as well, so that only the seed can account for equal
  // answers.
  const SimulationResult again = simulate(requestOf(historicalScenario(), 5, *drawn.resolvedBaseSeed));

  EXPECT_EQ(again.resolvedBaseSeed, drawn.resolvedBaseSeed);
  EXPECT_EQ(answerOf(again), answerOf(drawn));
}

TEST_F(SimulationEndToEndTest, ADetailRerunOfAHistoricalRunEndsWhereTheRunEnded) {
  const SimulationRequest request = requestOf(historicalScenario(), 5, 31);
  const SimulationResult result = simulate(request);
  SimulationRunOptions options;
  options.historicalDatasetBaseDirectory = temp_.path();
  for (const SimulationRunResult& run : result.runResults) {
    // The index, seed and parameters are taken from the finished run, because runDetail builds no
    // assignments and draws no seed.
    const SimulationRunDetailRequest runAssignment{
        .runIndex = run.runIndex, .seed = run.seed, .runParams = run.runParams};
    const SimulationRunResult detail =
        SimulationEngine::defaultEngine().runDetail(plan_, state_, request, runAssignment, options);
    // The match is exact: keeping more detail must not change any step of the calculation.
    EXPECT_EQ(detail.finalNetWorth, run.finalNetWorth) << "run " << run.runIndex;
    EXPECT_EQ(detail.success, run.success) << "run " << run.runIndex;
    // The request did not ask for summaries; runDetail switches them on by itself.
    EXPECT_TRUE(detail.summaries.has_value());
  }
}

}  // namespace
}  // namespace kestrova::engine
