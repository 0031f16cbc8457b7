// Batch mode, as simulation runs use it, against the detail mode of an ordinary run: merging
// same-time flows must not change a figure.
#include <gtest/gtest.h>

#include <string>

#include "engine/api/finance_engine_api.h"
#include "engine/runner/loop/runner_test_support.h"
#include "engine/tax/us/us_calculator_test_support.h"

namespace kestrova::engine {
namespace {

// A cent: a merged payment rounds differently from its parts, and the withdrawal rules drop
// draws and shortfalls of up to a cent.
constexpr double cent = 0.01;

// Little cash, so that expenses sell holdings valued each quarter, and a home with a loan paid
// each month: every month end also values holdings or pays the loan between the flows.
const char* const sellingHousehold = R"({
  "cashAccounts": [{"id": "checking", "name": "Checking", "type": "cash", "balance": 2000.0}],
  "investmentAccounts": [{"id": "brokerage", "name": "Brokerage", "type": "taxableInvestment",
                          "balance": BROKERAGE, "costBasis": 80000.0,
                          "allocation": {"stock": 0.7, "bond": 0.2, "cash": 0.1}, "defaultFrequency": "quarterly"}],
  "assets": [{"id": "home", "name": "Home", "type": "house", "value": 400000.0, "purchaseDate": 1433116800000,
              "purchasePrice": 300000.0, "appreciationRate": 0.03,
              "loan": {"principal": 240000.0, "currentBalance": 150000.0, "annualInterestRate": 0.04,
                       "termMonths": 360, "startDate": 1433116800000}}]})";

std::string householdWithBrokerage(double balance) {
  std::string json = sellingHousehold;
  json.replace(json.find("BROKERAGE"), 9, std::to_string(balance));
  return json;
}

// The annual and quarterly expenses come before the holdings in the month-end queue, the
// monthly ones after the loan payment and the cash valuation.
const char* const interleavedFlows = R"({
  "incomes": [{"id": "pension-a", "name": "Pension A", "type": "pension", "annualAmount": 24000.0, "frequency": "monthly"},
              {"id": "pension-b", "name": "Pension B", "type": "pension", "annualAmount": 12000.0, "frequency": "monthly"}],
  "expenses": [{"id": "travel", "name": "Travel", "type": "travel", "annualAmount": 9000.0, "frequency": "annual"},
               {"id": "insurance", "name": "Insurance", "type": "insurance", "annualAmount": 4000.0, "frequency": "quarterly"},
               {"id": "living", "name": "Living", "type": "livingExpense", "annualAmount": 48000.0, "frequency": "monthly",
                "inflationAdjusted": true},
               {"id": "health", "name": "Health", "type": "healthCare", "annualAmount": 6000.0, "frequency": "monthly"}]})";

// Paid in alone, a flow below zero moves no money; merged, it would cut its neighbour's payment.
const char* const flowsBelowZero = R"({
  "incomes": [{"id": "pension", "name": "Pension", "type": "pension", "annualAmount": 24000.0, "frequency": "monthly"},
              {"id": "clawback", "name": "Clawback", "type": "pension", "annualAmount": -6000.0, "frequency": "monthly"}],
  "expenses": [{"id": "living", "name": "Living", "type": "livingExpense", "annualAmount": 48000.0, "frequency": "monthly"},
               {"id": "rebate", "name": "Rebate", "type": "healthCare", "annualAmount": -2400.0, "frequency": "monthly"}]})";

// Each pension alone sets aside 0.5 % of 1.50, below the cent an investment needs; merged, the
// three would set aside 0.0225 a month.
const char* const centsForAnInvestment = R"({
  "incomes": [{"id": "a", "name": "A", "type": "pension", "annualAmount": 18.0, "frequency": "monthly"},
              {"id": "b", "name": "B", "type": "pension", "annualAmount": 18.0, "frequency": "monthly"},
              {"id": "c", "name": "C", "type": "pension", "annualAmount": 18.0, "frequency": "monthly"}],
  "autoInvestments": [{"id": "half-percent", "name": "Half a percent", "strategy": "incomePercentage",
                       "sourceCashEntityId": "checking_cash", "targetInvestmentAccountId": "brokerage",
                       "frequency": "monthly", "incomePercentage": 0.005, "incomeSourceTypes": ["pension"]}]})";

// An overdrawn account among split deposits gets none of them, which shifts the shares of each
// later deposit.
const char* const overdrawnHousehold = R"({
  "cashAccounts": [{"id": "checking", "name": "Checking", "type": "cash", "balance": 3000.0},
                   {"id": "overdraft", "name": "Overdraft", "type": "cash", "balance": -2000.0},
                   {"id": "savings", "name": "Savings", "type": "cash", "balance": 1000.0}],
  "investmentAccounts": [{"id": "brokerage", "name": "Brokerage", "type": "taxableInvestment", "balance": 50000.0,
                          "allocation": {"stock": 1.0}, "defaultFrequency": "quarterly"}]})";
const char* const splitPensions = R"({
  "incomePolicy": {"default": {"allowSplitProportionally": true}},
  "incomes": [{"id": "pension-a", "name": "Pension A", "type": "pension", "annualAmount": 24000.0, "frequency": "monthly"},
              {"id": "pension-b", "name": "Pension B", "type": "pension", "annualAmount": 12000.0, "frequency": "monthly"}],
  "expenses": [{"id": "living", "name": "Living", "type": "livingExpense", "annualAmount": 30000.0, "frequency": "monthly"}]})";

// Holdings of 4,000 net of the overdraft and 3,000 a year of expenses: in 2031 the living
// expense takes the household below zero and the out-of-funds test stops the run before health.
const char* const overdrawnSaver = R"({
  "cashAccounts": [{"id": "checking", "name": "Checking", "type": "cash", "balance": 3000.0},
                   {"id": "overdraft", "name": "Overdraft", "type": "cash", "balance": -5000.0}],
  "investmentAccounts": [{"id": "brokerage", "name": "Brokerage", "type": "taxableInvestment", "balance": 6000.0,
                          "allocation": {"stock": 1.0}, "defaultFrequency": "quarterly"}]})";
const char* const livingThenHealth = R"({
  "expenses": [{"id": "living", "name": "Living", "type": "livingExpense", "annualAmount": 2940.0, "frequency": "monthly"},
               {"id": "health", "name": "Health", "type": "healthCare", "annualAmount": 60.0, "frequency": "monthly"}]})";

struct BatchCase {
  const char* name;
  std::string state;
  const char* sections;
  DateTime today;
  PlanProjectionStatus status;
};

TEST(FinanceEngineApiBatchTest, BatchRunsEndWhereDetailRunsEnd) {
  const DateTime newYear = DateTime::utc(2030, 1, 1);
  const BatchCase cases[] = {
      {"interleaved month ends", householdWithBrokerage(300000.0), interleavedFlows, newYear,
       PlanProjectionStatus::completed},
      // The year's past is replayed, then the balances are reset to today's.
      {"started mid-year", householdWithBrokerage(300000.0), interleavedFlows, DateTime::utc(2030, 6, 15),
       PlanProjectionStatus::completed},
      // Outflows of about 81,000 a year against 36,000 of pensions drain the brokerage in 2032.
      {"out of funds", householdWithBrokerage(104500.0), interleavedFlows, newYear, PlanProjectionStatus::outOfFunds},
      {"flows below zero", householdWithBrokerage(300000.0), flowsBelowZero, newYear, PlanProjectionStatus::completed},
      {"cents for an investment", householdWithBrokerage(300000.0), centsForAnInvestment, newYear,
       PlanProjectionStatus::completed},
      {"overdrawn account", overdrawnHousehold, splitPensions, newYear, PlanProjectionStatus::completed},
      {"overdrawn account running out", overdrawnSaver, livingThenHealth, newYear, PlanProjectionStatus::outOfFunds},
  };
  for (const BatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    Json sections = Json::parse(c.sections);
    sections["assumptions"] = testing::constantAssumptions(0.03, 0.06, 0.02);
    const FinancialPlan plan = testing::planOf(2030, 2034, sections);
    const CurrentFinancialState state = testing::stateOf(c.state, c.today);
    const PlanProjectionRun detail = FinanceEngineApi::runPlan(plan, state, std::nullopt, std::nullopt);
    const PlanProjectionRun batch =
        FinanceEngineApi::runPlan(plan, state, std::nullopt, std::nullopt, {.batchMode = true});

    ASSERT_EQ(detail.status, c.status);
    EXPECT_EQ(batch.status, detail.status);
    EXPECT_EQ(batch.terminalPeriodCount, detail.terminalPeriodCount);
    EXPECT_NEAR(batch.terminalNetWorth, detail.terminalNetWorth, cent);
    EXPECT_NEAR(batch.terminalNetWorthInflationAdjusted, detail.terminalNetWorthInflationAdjusted, cent);
    EXPECT_EQ(batch.terminalRelativeInflationIndex, detail.terminalRelativeInflationIndex);
    EXPECT_EQ(batch.terminalSnapshotTime, detail.terminalSnapshotTime);
    EXPECT_EQ(batch.stoppedAt, detail.stoppedAt);
    ASSERT_EQ(batch.stopDetails.has_value(), detail.stopDetails.has_value());
    if (detail.stopDetails) {
      // The payment that fails is the one that fails when the expenses are paid one by one.
      EXPECT_EQ((*batch.stopDetails)["eventTime"], (*detail.stopDetails)["eventTime"]);
      for (const char* figure : {"requested", "funded", "remaining"}) {
        EXPECT_NEAR((*batch.stopDetails)[figure].get<double>(), (*detail.stopDetails)[figure].get<double>(), cent)
            << figure;
      }
    }
    EXPECT_TRUE(batch.summaries.empty());
    EXPECT_FALSE(batch.finalFinancialSnapshot);
  }
}

// An IRA that pays most of the expenses of its owner, 80 in 2030: a January distribution goes to
// checking, and the expenses' draws from the IRA count toward the next one.
const char* const iraHousehold = R"({
  "cashAccounts": [{"id": "checking", "name": "Checking", "type": "cash", "balance": 3000.0}],
  "investmentAccounts": [{"id": "ira", "name": "IRA", "type": "traditionalIRA", "balance": 400000.0, "owners": ["ann"],
                          "allocation": {"stock": 0.6, "bond": 0.3, "cash": 0.1}, "defaultFrequency": "quarterly"}]})";
const char* const pensionAndExpenses = R"({
  "incomes": [{"id": "pension", "name": "Pension", "type": "pension", "annualAmount": 12000.0, "frequency": "monthly"}],
  "expenses": [{"id": "living", "name": "Living", "type": "livingExpense", "annualAmount": 30000.0, "frequency": "monthly"},
               {"id": "health", "name": "Health", "type": "healthCare", "annualAmount": 6000.0, "frequency": "monthly"}]})";

TEST(FinanceEngineApiBatchTest, BatchRunsTakeTheMinimumDistributionsOfDetailRuns) {
  const Json divisors{{"72", 27.4}, {"73", 26.5}, {"74", 25.5}, {"75", 24.6}, {"76", 23.7}, {"80", 20.2}};
  const Json rmd{{"categories",
                  {{"ira_tax_deferred", {{"start_age_brackets", {{{"born_on_or_after", 1951}, {"start_age", 73}}}}}}}},
                 {"uniform_lifetime_divisors", divisors}};
  const testing::UsCalculatorFixture packs(std::vector<Json>{testing::federalPackJson(2030, {{"rmd", rmd}})});
  const UserAccountContext household{.users = {{.id = "ann", .birthYear = 1950}}};
  Json sections = Json::parse(pensionAndExpenses);
  sections["assumptions"] = testing::constantAssumptions(0.03, 0.06, 0.02);
  const FinancialPlan plan = testing::planOf(2030, 2034, sections);
  for (const DateTime& today : {DateTime::utc(2030, 1, 1), DateTime::utc(2030, 6, 15)}) {
    SCOPED_TRACE(today.toIso8601String());
    const CurrentFinancialState state = testing::stateOf(iraHousehold, today);
    const PlanProjectionRun detail = FinanceEngineApi::runPlan(plan, state, packs.path(), household);
    const PlanProjectionRun batch =
        FinanceEngineApi::runPlan(plan, state, packs.path(), household, {.batchMode = true});

    ASSERT_EQ(detail.status, PlanProjectionStatus::completed);
    ASSERT_EQ(detail.summaries.size(), 5u);
    // Each January the distribution is owed in full: nothing has left the IRA that year yet.
    for (const ProjectionPeriodSummary& summary : detail.summaries) EXPECT_GT(summary.rmdIncome, 10000);
    EXPECT_EQ(batch.status, detail.status);
    EXPECT_NEAR(batch.terminalNetWorth, detail.terminalNetWorth, cent);
    EXPECT_NEAR(batch.terminalNetWorthInflationAdjusted, detail.terminalNetWorthInflationAdjusted, cent);
  }
}

// Brackets of 10 % to 10,000, 20 % to 40,000 and 30 % above: with a 30,000 pension, income I
// above 40,000 pays 7,000 + 0.3 (I - 40,000), an effective rate of 0.3 - 5,000 / I, which is 20 %
// at 50,000. So a 20 % target converts just under 20,000; priced without the year's pension, even
// the first dollar would exceed it.
TEST(FinanceEngineApiBatchTest, BatchRunsConvertUpToTheEffectiveRateOfDetailRuns) {
  const testing::UsCalculatorFixture packs(std::vector<Json>{testing::federalPackJson(2030)});
  const UserAccountContext household{.users = {{.id = "ann", .birthYear = 1970}}};
  Json sections = Json::parse(R"({
    "incomes": [{"id": "pension", "name": "Pension", "type": "pension", "annualAmount": 30000.0, "frequency": "monthly"}],
    "rothConversions": [{"id": "to-rate", "name": "To a rate", "strategy": "effectiveRate", "sourceAccountIds": ["ira"],
                         "destinationAccountId": "roth", "targetEffectiveRate": 0.2}]})");
  sections["assumptions"] = testing::constantAssumptions(0.03, 0.06, 0.0);
  const CurrentFinancialState state = testing::stateOf(R"({
    "cashAccounts": [{"id": "checking", "name": "Checking", "type": "cash", "balance": 20000.0}],
    "investmentAccounts": [
      {"id": "ira", "name": "IRA", "type": "traditionalIRA", "balance": 300000.0, "owners": ["ann"],
       "allocation": {"stock": 1.0}},
      {"id": "roth", "name": "Roth IRA", "type": "rothIRA", "balance": 0.0, "owners": ["ann"],
       "allocation": {"stock": 1.0}}]})",
                                                       DateTime::utc(2030, 1, 1));
  const FinancialPlan plan = testing::planOf(2030, 2031, sections);

  const PlanProjectionRun detail = FinanceEngineApi::runPlan(plan, state, packs.path(), household);
  const PlanProjectionRun batch = FinanceEngineApi::runPlan(plan, state, packs.path(), household, {.batchMode = true});

  ASSERT_EQ(detail.status, PlanProjectionStatus::completed);
  ASSERT_EQ(detail.summaries.size(), 2u);
  EXPECT_GT(detail.summaries[0].rothConversionIncome, 19800);
  EXPECT_LE(detail.summaries[0].rothConversionIncome, 20000);
  EXPECT_EQ(batch.status, detail.status);
  EXPECT_NEAR(batch.terminalNetWorth, detail.terminalNetWorth, cent);
}

TEST(FinanceEngineApiBatchTest, BatchRunsKeepNoDetailedSnapshots) {
  EXPECT_THROW(FinanceEngineApi::runPlan(
                   testing::planOf(2030, 2030), testing::stateOf(testing::checkingOnly, DateTime::utc(2030, 1, 1)),
                   std::nullopt, std::nullopt, {.emitDetailedSnapshots = true, .batchMode = true}),
               ArgumentError);
}

}  // namespace
}  // namespace kestrova::engine
