#include <gtest/gtest.h>

#include <string>

#include "engine/runner/financial_plan_runner.h"
#include "engine/runner/plan_execution.h"
#include "engine/runner/runner_test_support.h"

namespace kestrova::engine {
namespace {

using testing::planOf;
using testing::stateOf;

// Every kind of yield in every bucket: cash interest; stock growth and dividends, bond interest and
// price change in a taxable account that pays its dividends out into its own cash (whose interest
// is valued in the middle of the stock's checkpoint), in a traditional IRA and in a Roth IRA; and
// spending and a pension deposited into cash; the spending sells holdings, realising gains.
const char* const everyYield = R"({
  "cashAccounts": [{"id": "checking", "name": "Checking", "type": "cash", "balance": 2000.0}],
  "investmentAccounts": [
    {"id": "brokerage", "name": "Brokerage", "type": "taxableInvestment", "balance": 120000.0,
     "costBasis": 90000.0, "allocation": {"stock": 0.6, "bond": 0.3, "cash": 0.1}, "reinvestDividends": false},
    {"id": "ira", "name": "IRA", "type": "traditionalIRA", "balance": 80000.0, "allocation": {"stock": 0.5, "bond": 0.5}},
    {"id": "roth", "name": "Roth", "type": "rothIRA", "balance": 40000.0, "allocation": {"stock": 1.0}}]})";

TEST(SummariesWithoutSnapshotsTest, AreTheSummariesOfARunThatDerivesEveryEntity) {
  const DateTime today = DateTime::utc(2030, 1, 1);
  Json sections = Json::parse(R"({
    "incomes": [{"id": "pension", "name": "Pension", "type": "pension", "annualAmount": 6000.0, "frequency": "monthly"}],
    "expenses": [{"id": "living", "name": "Living", "type": "livingExpense", "annualAmount": 30000.0,
                  "frequency": "monthly"}]})");
  sections["assumptions"] = testing::constantAssumptions(0.03, 0.06, 0.02);
  sections["assumptions"]["dividendYield"]["params"]["value"] = 0.02;
  FinancialPlanRunner runner(planOf(2030, 2032, sections), stateOf(everyYield, today), {}, std::nullopt, std::nullopt);
  const auto withSnapshots =
      runner.createExecution({.emitSnapshots = true, .emitSummaries = true, .emitFinancialSnapshots = true});
  withSnapshots->processAll();
  const auto summariesOnly = runner.createExecution({.emitSummaries = true});
  summariesOnly->processAll();

  ASSERT_EQ(summariesOnly->summaries().size(), 3u);
  ASSERT_EQ(withSnapshots->summaries().size(), 3u);
  for (size_t year = 0; year < 3; ++year) {
    EXPECT_EQ(summariesOnly->summaries()[year].toJson().dump(), withSnapshots->summaries()[year].toJson().dump())
        << "year " << 2030 + year;
  }
  // The fixture has what it is meant to: yields in the three buckets, and realised gains.
  const ProjectionPeriodSummary& first = summariesOnly->summaries()[0];
  for (const auto bucket : {WithdrawalAccountBucket::taxable, WithdrawalAccountBucket::taxDeferred}) {
    EXPECT_GT(first.bondInterestByBucket.at(bucket), 0) << jsonName(bucket);
    EXPECT_GT(first.investmentGrowthByType.at(EntityType::dividend).at(bucket), 0) << jsonName(bucket);
  }
  EXPECT_GT(first.investmentGrowthByType.at(EntityType::dividend).at(WithdrawalAccountBucket::taxFree), 0);
  EXPECT_GT(first.cashInterestByBucket.at(WithdrawalAccountBucket::taxable), 0);
  EXPECT_FALSE(first.bondPriceChangeByBucket.empty());
  EXPECT_FALSE(first.realizedCapitalGainByBucket.empty());
  EXPECT_EQ(first.incomeByType.at(IncomeType::pension), 6000);
  EXPECT_EQ(first.expensesByType.at(ExpenseType::livingExpense), 30000);
}

}  // namespace
}  // namespace kestrova::engine
