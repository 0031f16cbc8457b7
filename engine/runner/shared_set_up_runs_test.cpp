// One set-up serves runs on several threads at once, as a simulation's workers use it: what one
// run caches in the set-up must not leak into another run's figures.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/runner/financial_plan_runner.h"
#include "engine/runner/plan_execution.h"
#include "engine/runner/runner_test_support.h"

namespace kestrova::engine {
namespace {

using testing::planOf;
using testing::stateOf;

// A Californian couple's salary, spending that follows inflation and a brokerage that sells to
// pay the rest, past the rule packs' current year so that later years' law is projected.
FinancialPlan workingPlan() {
  return planOf(2026, 2045, Json::parse(R"({
    "incomes": [{"id": "job", "name": "Job", "type": "salary", "annualAmount": 90000.0, "frequency": "monthly",
                 "ownerId": "alex", "inflationAdjusted": true}],
    "expenses": [{"id": "living", "name": "Living", "type": "livingExpense", "annualAmount": 80000.0,
                  "frequency": "monthly", "inflationAdjusted": true}]})"));
}

UserAccountContext californians() {
  return UserAccountContext::fromJson(Json::parse(R"({
    "users": [{"id": "alex", "name": "Alex", "birthYear": 1970}, {"id": "sam", "name": "Sam", "birthYear": 1972}],
    "primaryUserId": "alex", "countryCode": "USA", "stateCode": "CA"})"));
}

// Everything a run reports, as text, so that two runs compare in one assertion.
std::string figuresOf(const FinancialPlanRunner& runner, const PlanExecutionOutputs& outputs) {
  const auto execution = runner.createExecution(outputs);
  execution->processAll();
  Json figures = Json::array();
  for (const ProjectionPeriodSummary& summary : execution->summaries()) figures.push_back(summary.toJson());
  for (const YearlyNetWorthPoint& point : execution->yearlyNetWorth()) figures.push_back(point.toJson());
  for (const auto& [id, entity] : execution->currentEntitiesById()) figures.push_back({id, entity->value});
  return figures.dump();
}

TEST(SharedSetUpRunsTest, TwoRunsOnTwoThreadsEqualTwoRunsOnOne) {
  const FinancialPlanRunner runner(workingPlan(), stateOf(testing::investedHousehold, DateTime::utc(2026, 1, 1)),
                                   PlanExecutionPrecision{}, KESTROVA_RULE_PACKS, californians());
  for (const PlanExecutionOutputs& outputs :
       {PlanExecutionOutputs{.emitYearlyNetWorth = true},
        PlanExecutionOutputs{.emitSummaries = true, .emitFinancialSnapshots = true, .emitYearlyNetWorth = true}}) {
    const std::string first = figuresOf(runner, outputs);
    const std::string second = figuresOf(runner, outputs);
    ASSERT_EQ(first, second);
    std::string onOne;
    std::string onOther;
    {
      std::jthread one([&] { onOne = figuresOf(runner, outputs); });
      std::jthread other([&] { onOther = figuresOf(runner, outputs); });
    }
    EXPECT_EQ(onOne, first);
    EXPECT_EQ(onOther, first);
  }
}

}  // namespace
}  // namespace kestrova::engine
