#include "engine/simulation/simulation_worker.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "engine/base/global_random.h"
#include "engine/runner/event_schedule_cache.h"
#include "engine/runner/financial_plan_runner.h"
#include "engine/runner/plan_execution.h"
#include "engine/runner/runner_test_support.h"

namespace kestrova::engine {
namespace {

using testing::planOf;
using testing::stateOf;

double netWorth(const PlanExecution& execution) {
  double total = 0.0;
  for (const auto& [id, entity] : execution.currentEntitiesById()) total += netWorthShare(*entity, entity->value);
  return total;
}

TEST(SimulationWorkerTest, BatchSharesTheScheduleOnlyWhileItRuns) {
  runSimulationWorkerBatch([] { EXPECT_TRUE(EventScheduleCache::sharingEnabled()); });
  EXPECT_FALSE(EventScheduleCache::sharingEnabled());
  EXPECT_THROW(runSimulationWorkerBatch([] { throw std::runtime_error("run failed"); }), std::runtime_error);
  EXPECT_FALSE(EventScheduleCache::sharingEnabled());
}

TEST(SimulationWorkerTest, SeededRunsRepeatAndLeaveTheSourceUnseeded) {
  const auto draws = [] {
    std::vector<double> values;
    for (int i = 0; i < 3; ++i) values.push_back(GlobalRandom::instance().random().nextDouble());
    return values;
  };
  std::vector<double> first;
  std::vector<double> second;
  runSimulationWorkerWithShared(42, [&] { first = draws(); });
  runSimulationWorkerWithShared(42, [&] { second = draws(); });
  EXPECT_EQ(first, second);

  EXPECT_THROW(runSimulationWorkerWithShared(42, [] { throw std::runtime_error("run failed"); }), std::runtime_error);
  // Unseeded again: the next draws are not the seeded ones.
  EXPECT_NE(draws(), first);
}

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
  const auto detail = detailRunner.createExecution({.emitSnapshots = true, .emitSummaries = true, .emitFinancialSnapshots = true});
  detail->processAll();

  // The second run of the worker's batch replays the schedule the first one drained.
  std::vector<double> batchNetWorths;
  std::vector<int64_t> reduced;
  runSimulationWorkerBatch([&] {
    for (int run = 0; run < 2; ++run) {
      FinancialPlanRunner batchRunner(plan, stateValue, {}, std::nullopt, std::nullopt);
      const auto batch = batchRunner.createExecution({});
      batch->processAll();
      batchNetWorths.push_back(netWorth(*batch));
      reduced.push_back(batch->stats().batchedEventsReduced);
    }
  });

  ASSERT_FALSE(detail->terminated());
  for (const double batchNetWorth : batchNetWorths) EXPECT_NEAR(batchNetWorth, netWorth(*detail), 1e-6 * netWorth(*detail));
  EXPECT_EQ(detail->stats().batchedEventsReduced, 0);
  EXPECT_GT(reduced[0], 0);
  EXPECT_EQ(reduced[0], reduced[1]);
}

}  // namespace
}  // namespace kestrova::engine
