// One set-up serves runs on several threads at once, as a simulation's workers use it: what one
// run caches in the set-up must not leak into another run's figures.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/runner/loop/plan_execution.h"
#include "engine/runner/loop/runner_test_support.h"
#include "engine/runner/setup/financial_plan_runner.h"
#include "engine/state/expense.h"
#include "source_paths.h"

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
std::string figuresOf(const FinancialPlanRunner& runner, const PlanExecutionOutputs& outputs,
                      std::optional<std::vector<AssumptionGeneratorPtr>> generators = std::nullopt) {
  const auto execution = runner.createExecution(outputs, std::move(generators));
  execution->processAll();
  Json figures = Json::array();
  for (const ProjectionPeriodSummary& summary : execution->summaries()) figures.push_back(summary.toJson());
  for (const YearlyNetWorthPoint& point : execution->yearlyNetWorth()) figures.push_back(point.toJson());
  for (const auto& [id, entity] : execution->currentEntities()) figures.push_back({id, entity->value});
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

namespace kestrova::engine {
namespace {

// A run under other markets, as a simulation's next run is, meets other tax-year facts: it must
// not take the law an earlier run of the set-up built for its own.
TEST(SharedSetUpRunsTest, ARunUnderOtherInflationEqualsItsRunOnAFreshSetUp) {
  const auto setUp = [] {
    return std::make_unique<const FinancialPlanRunner>(workingPlan(),
                                                       stateOf(testing::investedHousehold, DateTime::utc(2026, 1, 1)),
                                                       PlanExecutionPrecision{}, KESTROVA_RULE_PACKS, californians());
  };
  const auto highInflation = [] {
    return planOf(2026, 2045, {{"assumptions", testing::constantAssumptions(0.08)}}).assumptionGenerators;
  };
  const PlanExecutionOutputs outputs{.emitSummaries = true, .emitYearlyNetWorth = true};
  const std::string fresh = figuresOf(*setUp(), outputs, highInflation());
  const auto used = setUp();
  const std::string planMarkets = figuresOf(*used, outputs);
  ASSERT_NE(planMarkets, fresh);
  EXPECT_EQ(figuresOf(*used, outputs, highInflation()), fresh);
}

}  // namespace
}  // namespace kestrova::engine

namespace kestrova::engine {
namespace {

// A run that keeps snapshots shows its tax entities with their details as notes; one that keeps
// only summaries makes them without: the figures must not depend on it.
TEST(SharedSetUpRunsTest, TaxDetailsAreMadeOnlyForSnapshotsAndChangeNoFigure) {
  const FinancialPlanRunner runner(workingPlan(), stateOf(testing::investedHousehold, DateTime::utc(2026, 1, 1)),
                                   PlanExecutionPrecision{}, KESTROVA_RULE_PACKS, californians());
  const auto withSnapshots = runner.createExecution({.emitSnapshots = true, .emitSummaries = true});
  withSnapshots->processAll();
  const auto summariesOnly = runner.createExecution({.emitSummaries = true});
  summariesOnly->processAll();

  ASSERT_EQ(withSnapshots->summaries().size(), summariesOnly->summaries().size());
  for (size_t year = 0; year < summariesOnly->summaries().size(); ++year) {
    EXPECT_EQ(withSnapshots->summaries()[year].toJson().dump(), summariesOnly->summaries()[year].toJson().dump());
  }
  int withNotes = 0;
  for (const PlanProjectionSnapshot& snapshot : withSnapshots->snapshots()) {
    for (const EntityPtr& tax : snapshot.taxEntities) {
      const auto* expense = dynamic_cast<const Expense*>(tax.get());
      if (expense == nullptr || !expense->notes) continue;
      EXPECT_TRUE(Json::parse(*expense->notes).contains("jurisdiction")) << expense->id;
      ++withNotes;
    }
  }
  // Federal and California income tax and payroll taxes, every year the salary lasts.
  EXPECT_GE(withNotes, 4 * 19);
}

}  // namespace
}  // namespace kestrova::engine
