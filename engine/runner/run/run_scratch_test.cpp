// Runs made one after another on one scratch reuse the storage of the runs before: nothing those
// runs left may show in a later run's figures, whatever plan they ran.
#include "engine/runner/run/run_scratch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/runner/loop/plan_execution.h"
#include "engine/runner/loop/runner_test_support.h"
#include "engine/runner/setup/financial_plan_runner.h"
#include "source_paths.h"

namespace kestrova::engine {
namespace {

using testing::planOf;
using testing::stateOf;

// A Californian earner deferring into a 401(k) from 2026 to 2050, which fills the contribution
// limits and rooms of many years and the tax years of a long run.
FinancialPlan saverPlan() {
  return planOf(2026, 2050, Json::parse(R"({
    "incomes": [{"id": "job", "name": "Job", "type": "salary", "annualAmount": 120000.0, "frequency": "monthly",
                 "ownerId": "alex", "inflationAdjusted": true}],
    "expenses": [{"id": "living", "name": "Living", "type": "livingExpense", "annualAmount": 60000.0,
                  "frequency": "monthly", "inflationAdjusted": true}],
    "autoInvestments": [{"id": "deferral", "name": "Deferral", "strategy": "fixedAmount", "amount": 1500.0,
                         "frequency": "monthly", "sourceCashEntityId": "checking_cash",
                         "targetInvestmentAccountId": "k401"}]})"));
}

// A shorter run without contributions that lives off its savings.
FinancialPlan spenderPlan() {
  return planOf(2026, 2033, Json::parse(R"({
    "expenses": [{"id": "living", "name": "Living", "type": "livingExpense", "annualAmount": 30000.0,
                  "frequency": "monthly", "inflationAdjusted": true}]})"));
}

const char* const accounts = R"({
  "cashAccounts": [{"id": "checking", "name": "Checking", "type": "cash", "balance": 20000.0}],
  "investmentAccounts": [
    {"id": "k401", "name": "Workplace plan", "type": "traditional401k", "balance": 50000.0, "owners": ["alex"],
     "allocation": {"stock": 0.8, "bond": 0.2}},
    {"id": "brokerage", "name": "Brokerage", "type": "taxableInvestment", "balance": 300000.0,
     "costBasis": 220000.0, "owners": ["alex"], "allocation": {"stock": 0.6, "bond": 0.4}}]})";

std::unique_ptr<FinancialPlanRunner> setUp(const FinancialPlan& plan) {
  const UserAccountContext household = UserAccountContext::fromJson(Json::parse(R"({
    "users": [{"id": "alex", "name": "Alex", "birthYear": 1975}],
    "primaryUserId": "alex", "countryCode": "USA", "stateCode": "CA"})"));
  // As a simulation's worker sets up: its runs remember their assumptions.
  return std::make_unique<FinancialPlanRunner>(plan, stateOf(accounts, DateTime::utc(2026, 1, 1)),
                                               PlanExecutionPrecision{}, KESTROVA_RULE_PACKS, household,
                                               FinancialPlanRunnerOptions{.enableAssumptionCache = true});
}

// Everything a run reports, as text, so that two runs compare in one assertion.
std::string figuresOf(const FinancialPlanRunner& runner, RunScratch* scratch) {
  const auto execution = runner.createExecution({.emitSummaries = true, .emitYearlyNetWorth = true}, {}, scratch);
  execution->processAll();
  Json figures = Json::array();
  for (const ProjectionPeriodSummary& summary : execution->summaries()) figures.push_back(summary.toJson());
  for (const YearlyNetWorthPoint& point : execution->yearlyNetWorth()) figures.push_back(point.toJson());
  for (const auto& [id, entity] : execution->currentEntities()) figures.push_back({id, entity->value});
  return figures.dump();
}

TEST(RunScratchTest, ARunOnAScratchOthersUsedReportsWhatAFreshRunReports) {
  struct Case {
    const char* name;
    FinancialPlan (*earlier)();
    FinancialPlan (*later)();
  };
  for (const Case& c : {Case{"a short run after a long one", saverPlan, spenderPlan},
                        Case{"a long run after a short one", spenderPlan, saverPlan},
                        Case{"the same plan again", saverPlan, saverPlan}}) {
    SCOPED_TRACE(c.name);
    const auto earlier = setUp(c.earlier());
    const auto later = setUp(c.later());
    const std::string fresh = figuresOf(*later, nullptr);
    RunScratch scratch;
    figuresOf(*earlier, &scratch);
    EXPECT_EQ(figuresOf(*later, &scratch), fresh);
    // Twice: the second run takes back what the first on the same set-up grew.
    EXPECT_EQ(figuresOf(*later, &scratch), fresh);
  }
}

}  // namespace
}  // namespace kestrova::engine
