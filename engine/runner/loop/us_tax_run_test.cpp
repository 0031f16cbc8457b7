// A calculator given to the runner taxes every year of its runs, whatever the household.
#include <gtest/gtest.h>

#include <vector>

#include "engine/runner/loop/plan_execution.h"
#include "engine/runner/loop/runner_test_support.h"
#include "engine/runner/setup/financial_plan_runner.h"
#include "engine/tax/us/us_calculator_test_support.h"

namespace kestrova::engine {
namespace {

using testing::federalPackJson;
using testing::UsCalculatorFixture;

TEST(UsTaxRunTest, APresetCalculatorTaxesTheRunInsteadOfTheHouseholdsCountry) {
  const UsCalculatorFixture packs(std::vector<Json>{federalPackJson(2025)});
  Json sections = Json::parse(R"({"incomes": [{"id": "job", "name": "Job", "type": "salary",
                                                "annualAmount": 30000.0, "frequency": "monthly"}]})");
  sections["assumptions"] = testing::constantAssumptions(0.0, 0.0, 0.0);
  const FinancialPlan plan = testing::planOf(2025, 2026, sections);
  const CurrentFinancialState state = testing::stateOf(testing::checkingOnly, DateTime::utc(2025, 1, 1));
  // Alone this household is taxed flat: 10 % of 30,000 = 3,000 a year.
  const UserAccountContext inCanada{.users = {{.id = "ann", .birthYear = 1980}}, .countryCode = "CAN"};
  const FinancialPlanRunnerOptions preset{.presetTaxCalculator = packs.calculator(testing::singleFilerContext(2025))};

  const FinancialPlanRunner runner(plan, state, PlanExecutionPrecision{}, packs.path(), inCanada, preset);
  const auto execution = runner.createExecution({.emitSummaries = true});
  execution->processAll();

  // Each year by the pack's brackets: 10 % of 10,000 + 20 % of 20,000.
  ASSERT_EQ(execution->summaries().size(), 2u);
  for (const ProjectionPeriodSummary& year : execution->summaries()) {
    SCOPED_TRACE(year.period.start.toIso8601String());
    EXPECT_NEAR(year.netTaxAmount, 5000, 1e-6);
  }
}

}  // namespace
}  // namespace kestrova::engine
