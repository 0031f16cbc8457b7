// A deterministic simulation run against the engine's own projection of the same plan: the
// worker's one set-up for many runs, its generators parsed afresh per run and its batch mode must
// not change a figure.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/api/finance_engine_api.h"
#include "engine/runner/loop/runner_test_support.h"
#include "engine/simulation/simulation_worker.h"
#include "engine/tax/us/us_calculator_test_support.h"

namespace kestrova::engine {
namespace {

// A merged payment rounds differently from its parts.
constexpr double cent = 0.01;

// A salary taxed by the federal pack's brackets, spending that grows with inflation, and a
// brokerage that grows and sells to pay what the salary does not.
const char* const workingHousehold = R"({
  "cashAccounts": [{"id": "checking", "name": "Checking", "type": "cash", "balance": 5000.0}],
  "investmentAccounts": [{"id": "brokerage", "name": "Brokerage", "type": "taxableInvestment", "balance": BROKERAGE,
                          "costBasis": 60000.0, "allocation": {"stock": 0.7, "bond": 0.3},
                          "defaultFrequency": "quarterly"}]})";
// Spending exceeds even the untaxed salary by 7,000 a year, so savings are drawn on from the first
// year.
const char* const salaryAndSpending = R"({
  "incomes": [{"id": "job", "name": "Job", "type": "salary", "annualAmount": 45000.0, "frequency": "monthly",
               "ownerId": "alex"}],
  "expenses": [{"id": "living", "name": "Living", "type": "livingExpense", "annualAmount": 52000.0,
                "frequency": "monthly", "inflationAdjusted": true}]})";

// The household text is not valid JSON until the nine letters of BROKERAGE are replaced by a
// number. The search is case-sensitive, so it passes over the id and the name, which are spelt in
// other cases.
std::string householdWithBrokerage(const char* balance) {
  std::string json = workingHousehold;
  json.replace(json.find("BROKERAGE"), 9, balance);
  return json;
}

SimulationWorkerPayload deterministicPayload(const FinancialPlan& plan, const CurrentFinancialState& state,
                                             const UserAccountContext& household, const std::string& packs,
                                             bool retainSummaries) {
  // The deterministic factory leaves no randomness, which is what makes a comparison with a single
  // projection meaningful.
  const Json request{
      {"scenario", {{"id", "s"}, {"name", "Plan market"}, {"factoryType", "deterministic"}, {"runCount", 1}}},
      {"criteria", {{{"id", "funded"}, {"type", "neverOutOfFunds"}}}},
      {"percentiles", {50}},
      {"execution", {{"retainRunSummaries", retainSummaries}}}};
  SimulationWorkerPayload payload;
  payload.plan = std::make_shared<const FinancialPlan>(plan);
  payload.currentFinancialState = std::make_shared<const CurrentFinancialState>(state);
  payload.request = std::make_shared<const SimulationRequest>(SimulationRequest::fromJson(request));
  payload.userContext = household;
  payload.taxRulePackBaseDirectory = packs;
  // Two runs are assigned although the scenario's runCount is 1: the second one shows whether
  // anything left over from the first changes a figure.
  payload.runAssignments = {{.runIndex = 0}, {.runIndex = 1}};
  return payload;
}

// Projects each household once through the engine's API, then runs it through the worker with and
// without retained summaries, and holds both runs of each batch against that one projection.
TEST(SimulationWorkerAgreementTest, ADeterministicRunEndsWhereTheEnginesProjectionEnds) {
  const testing::UsCalculatorFixture packs(std::vector<Json>{testing::federalPackJson(2025)});
  const UserAccountContext household{.users = {{.id = "alex", .birthYear = 1975}}, .primaryUserId = "alex"};
  Json sections = Json::parse(salaryAndSpending);
  sections["assumptions"] = testing::constantAssumptions(0.03, 0.06, 0.02);
  const FinancialPlan plan = testing::planOf(2025, 2030, sections);
  struct Case {
    const char* name;
    const char* brokerage;
    bool funded;
  };
  // 8,500 of federal tax (10 % of 10,000, 20 % of 30,000, 30 % of 5,000) leaves 36,500 of the
  // salary against 52,000 of spending, 53,560 in 2026: 25,000 of savings last into 2026.
  const Case cases[] = {{"funded to the end", "150000.0", true}, {"running out in 2026", "20000.0", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The smaller household has 5,000 in cash and 20,000 invested. Before growth, 2025 takes
    // 52,000 - 36,500 = 15,500 and leaves 9,500, while 2026 needs about 53,560 - 36,500 = 17,060,
    // so the money ends during that year.
    const CurrentFinancialState state =
        testing::stateOf(householdWithBrokerage(c.brokerage), DateTime::utc(2025, 1, 1));
    const PlanProjectionRun projection = FinanceEngineApi::runPlan(plan, state, packs.path(), household);
    // The projection itself must end as the case expects first; otherwise the two sides could
    // agree on the wrong outcome.
    ASSERT_EQ(projection.status == PlanProjectionStatus::completed, c.funded);

    for (const bool retainSummaries : {true, false}) {
      SCOPED_TRACE(retainSummaries ? "with summaries" : "batch mode");
      const auto runs =
          runSimulationWorkerBatch(deterministicPayload(plan, state, household, packs.path(), retainSummaries));
      // Asserted before the loop, since an empty result would pass it without a single comparison.
      ASSERT_EQ(runs.size(), 2u);
      for (const SimulationRunResult& run : runs) {
        EXPECT_EQ(run.success, c.funded);
        if (c.funded) {
          EXPECT_NEAR(run.finalNetWorth, projection.finalNetWorth(), cent);
          EXPECT_NEAR(run.finalNetWorthInflationAdjusted, projection.finalNetWorthInflationAdjusted(), cent);
          // Counts and dates are compared exactly, because the cent of tolerance is for rounded
          // money alone.
          EXPECT_EQ(run.snapshotCount, projection.periodCount());
          EXPECT_EQ(run.lastSnapshotDate, projection.lastSnapshotTime());
        } else {
          EXPECT_EQ(run.terminationReason, "insufficient_funds");
          EXPECT_EQ(run.endedAt.toUtc().year(), 2026);
          // Guards the dereference on the next line, which would be undefined with no stop time.
          ASSERT_TRUE(projection.stoppedAt.has_value());
          EXPECT_EQ(run.endedAt, *projection.stoppedAt);
          // A stopped run is compared at the point where it stopped, hence the terminal net worth
          // here and not the final one of the funded branch.
          EXPECT_NEAR(run.finalNetWorth, projection.terminalNetWorth, cent);
          // Index 0 is the request's single criterion, neverOutOfFunds, whose details must repeat
          // the amounts of the projection's stop.
          const Json& details = run.criterionResults.at(0).details;
          for (const char* figure : {"requested", "funded", "remaining"}) {
            EXPECT_NEAR(details.at(figure).get<double>(), projection.stopDetails->at(figure).get<double>(), cent)
                << figure;
          }
        }
        // Checked for funded and stopped runs alike and without tolerance: merging payments
        // affects money sums, not the inflation index.
        EXPECT_EQ(run.totalRelativeInflationIndex, projection.terminalRelativeInflationIndex);
      }
    }
  }
}

}  // namespace
}  // namespace kestrova::engine
