#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/runner/loop/plan_execution.h"
#include "engine/runner/loop/runner_test_support.h"
#include "engine/runner/setup/financial_plan_runner.h"
#include "engine/tax/us/us_calculator_test_support.h"

namespace kestrova::engine {
namespace {

using testing::planOf;
using testing::stateOf;

// Runs the set-up once deriving every entity and once keeping only summaries, expects `years`
// summaries of each and the same ones, and gives the second run; none when the counts differ.
std::unique_ptr<PlanExecution> runWithoutSnapshotsComparedToOneWith(const FinancialPlanRunner& runner, size_t years) {
  const auto withSnapshots =
      runner.createExecution({.emitSnapshots = true, .emitSummaries = true, .emitFinancialSnapshots = true});
  withSnapshots->processAll();
  auto summariesOnly = runner.createExecution({.emitSummaries = true});
  summariesOnly->processAll();
  EXPECT_EQ(withSnapshots->summaries().size(), years);
  EXPECT_EQ(summariesOnly->summaries().size(), years);
  if (summariesOnly->summaries().size() != years || withSnapshots->summaries().size() != years) return nullptr;
  for (size_t year = 0; year < years; ++year) {
    EXPECT_EQ(summariesOnly->summaries()[year].toJson().dump(), withSnapshots->summaries()[year].toJson().dump())
        << "year " << year;
  }
  return summariesOnly;
}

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
  const auto summariesOnly = runWithoutSnapshotsComparedToOneWith(runner, 3);
  ASSERT_TRUE(summariesOnly);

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

// Spending of one type from two sources, a debt the plan pays and the payments of a financed home,
// beside living and health-care spending of amounts whose sums depend on the order they add up in.
const char* const financedHome = R"({
  "cashAccounts": [{"id": "checking", "name": "Checking", "type": "cash", "balance": 60000.0}],
  "investmentAccounts": [
    {"id": "brokerage", "name": "Brokerage", "type": "taxableInvestment", "balance": 300000.0,
     "costBasis": 200000.0, "allocation": {"stock": 0.7, "bond": 0.3}}],
  "assets": [
    {"id": "home", "name": "Home", "type": "house", "value": 450000.0, "purchaseDate": 1433116800000,
     "purchasePrice": 380000.0,
     "loan": {"principal": 300000.0, "currentBalance": 240000.0, "annualInterestRate": 0.0375, "termMonths": 360,
              "startDate": 1433116800000}}]})";

TEST(SummariesWithoutSnapshotsTest, CountEveryPaidExpenseInItsPlace) {
  const DateTime today = DateTime::utc(2030, 1, 1);
  Json sections = Json::parse(R"({"expenses": [
    {"id": "living", "name": "Living", "type": "livingExpense", "annualAmount": 30001.1, "frequency": "monthly"},
    {"id": "student", "name": "Student loan", "type": "debt", "annualAmount": 2400.3, "frequency": "monthly"},
    {"id": "care", "name": "Care", "type": "healthCare", "annualAmount": 3600.7, "frequency": "quarterly"}]})");
  sections["assumptions"] = testing::constantAssumptions(0.03, 0.06, 0.02);
  FinancialPlanRunner runner(planOf(2030, 2031, sections), stateOf(financedHome, today), {}, std::nullopt,
                             std::nullopt);
  const auto summariesOnly = runWithoutSnapshotsComparedToOneWith(runner, 2);
  ASSERT_TRUE(summariesOnly);

  // The home's payments count as debt beside the plan's own debt.
  const ProjectionPeriodSummary& first = summariesOnly->summaries()[0];
  EXPECT_GT(first.expensesByType.at(ExpenseType::debt), 2400.3 + 1000);
  EXPECT_GT(first.expensesByType.at(ExpenseType::healthCare), 0);
}

// Spending that sells holdings of a taxable account and of a traditional IRA, with nothing growing:
// the taxable sales realise gains, and every draw out of the IRA is an income of the household.
const char* const taxableThenIra = R"({
  "investmentAccounts": [
    {"id": "brokerage", "name": "Brokerage", "type": "taxableInvestment", "balance": 10000.0,
     "costBasis": 4000.0, "allocation": {"stock": 1.0}},
    {"id": "ira", "name": "IRA", "type": "traditionalIRA", "balance": 200000.0, "allocation": {"stock": 1.0}}]})";

TEST(SummariesWithoutSnapshotsTest, CountEverySaleAndDrawOutOfAnIraInItsPlace) {
  const DateTime today = DateTime::utc(2030, 1, 1);
  Json sections = Json::parse(R"({"expenses": [
    {"id": "living", "name": "Living", "type": "livingExpense", "annualAmount": 40000.0, "frequency": "monthly"}]})");
  sections["assumptions"] = testing::constantAssumptions(0.0, 0.0, 0.0);
  FinancialPlanRunner runner(planOf(2030, 2031, sections), stateOf(taxableThenIra, today), {}, std::nullopt,
                             std::nullopt);
  const auto summariesOnly = runWithoutSnapshotsComparedToOneWith(runner, 2);
  ASSERT_TRUE(summariesOnly);

  // The fixture has what it is meant to: both accounts sold from, gains realised, draws as income.
  const ProjectionPeriodSummary& first = summariesOnly->summaries()[0];
  EXPECT_GT(first.withdrawalsByType.at(WithdrawalAccountBucket::taxable), 0);
  EXPECT_GT(first.withdrawalsByType.at(WithdrawalAccountBucket::taxDeferred), 0);
  EXPECT_GT(first.realizedCapitalGainByBucket.at(WithdrawalAccountBucket::taxable), 0);
  EXPECT_GT(first.incomeByType.at(IncomeType::customIncome), 0);
}

// Cash earning interest in each bucket, with too little in checking for the month's spending: the
// spending draws on the accounts' cash, valued as it is drawn on between its checkpoints.
const char* const cashInEveryBucket = R"({
  "cashAccounts": [{"id": "checking", "name": "Checking", "type": "cash", "balance": 1000.0}],
  "investmentAccounts": [
    {"id": "ira", "name": "IRA", "type": "traditionalIRA", "balance": 30000.0, "allocation": {"cash": 1.0}},
    {"id": "roth", "name": "Roth", "type": "rothIRA", "balance": 20000.0, "allocation": {"cash": 1.0}}]})";

TEST(SummariesWithoutSnapshotsTest, CountCashInterestInTheBucketOfItsAccount) {
  const DateTime today = DateTime::utc(2030, 1, 1);
  Json sections = Json::parse(R"({"expenses": [
    {"id": "living", "name": "Living", "type": "livingExpense", "annualAmount": 24000.0, "frequency": "monthly"}]})");
  sections["assumptions"] = testing::constantAssumptions(0.03, 0.0, 0.04);
  FinancialPlanRunner runner(planOf(2030, 2031, sections), stateOf(cashInEveryBucket, today), {}, std::nullopt,
                             std::nullopt);
  const auto summariesOnly = runWithoutSnapshotsComparedToOneWith(runner, 2);
  ASSERT_TRUE(summariesOnly);

  const ProjectionPeriodSummary& first = summariesOnly->summaries()[0];
  for (const auto bucket :
       {WithdrawalAccountBucket::taxable, WithdrawalAccountBucket::taxDeferred, WithdrawalAccountBucket::taxFree}) {
    EXPECT_GT(first.cashInterestByBucket.at(bucket), 0) << jsonName(bucket);
  }
}

// Spending, and the tax on it, paid out of a traditional IRA under a federal pack of brackets:
// each draw is income, so the draw that pays the tax raises the tax, and the settlement takes more
// than one round.
const char* const iraOnly = R"({
  "investmentAccounts": [
    {"id": "ira", "name": "IRA", "type": "traditionalIRA", "balance": 400000.0, "allocation": {"stock": 1.0}}]})";

TEST(SummariesWithoutSnapshotsTest, KeepTheTaxesOfTheSettlementsLastRound) {
  const DateTime today = DateTime::utc(2030, 1, 1);
  const testing::UsCalculatorFixture packs(std::vector<Json>{testing::federalPackJson(2030)});
  Json sections = Json::parse(R"({"expenses": [
    {"id": "living", "name": "Living", "type": "livingExpense", "annualAmount": 40000.0, "frequency": "monthly"}]})");
  sections["assumptions"] = testing::constantAssumptions(0.0, 0.0, 0.0);
  const UserAccountContext household{.users = {{.id = "ann", .birthYear = 1965}}, .countryCode = "USA"};
  const FinancialPlanRunnerOptions preset{.presetTaxCalculator = packs.calculator(testing::singleFilerContext(2030))};
  FinancialPlanRunner runner(planOf(2030, 2031, sections), stateOf(iraOnly, today), PlanExecutionPrecision{},
                             packs.path(), household, preset);
  const auto summariesOnly = runWithoutSnapshotsComparedToOneWith(runner, 2);
  ASSERT_TRUE(summariesOnly);

  // The tax T on 40,000 of spending and on the draw of T that pays it: T = 10 % of 10,000 + 20 % of
  // 30,000 + 30 % of T, so T = 10,000; the spending's draws alone would owe 7,000.
  EXPECT_NEAR(summariesOnly->summaries()[0].netTaxAmount, 10000, 1);
}

// The same under a federal and a state pack: each year's federal and state income taxes, and the
// federal computation's facts.
TEST(SummariesWithoutSnapshotsTest, KeepTheFederalAndStateTaxesAndTheFederalFacts) {
  const DateTime today = DateTime::utc(2030, 1, 1);
  const testing::UsCalculatorFixture packs(std::vector<Json>{testing::federalPackJson(2030)});
  packs.writeFile("us/state/co/2030.json", testing::statePackJson("CO", 2030));
  Json sections = Json::parse(R"({"expenses": [
    {"id": "living", "name": "Living", "type": "livingExpense", "annualAmount": 40000.0, "frequency": "monthly"}]})");
  sections["assumptions"] = testing::constantAssumptions(0.0, 0.0, 0.0);
  const UserAccountContext household{.users = {{.id = "ann", .birthYear = 1965}}, .countryCode = "USA"};
  const TaxContext colorado(TaxFilingStatus::single, TaxResidency{"US", "CO"}, 2030);
  const FinancialPlanRunnerOptions preset{.presetTaxCalculator = packs.calculator(colorado)};
  FinancialPlanRunner runner(planOf(2030, 2031, sections), stateOf(iraOnly, today), PlanExecutionPrecision{},
                             packs.path(), household, preset);
  const auto summariesOnly = runWithoutSnapshotsComparedToOneWith(runner, 2);
  ASSERT_TRUE(summariesOnly);

  // The fixture has what it is meant to: both taxes in each year, and the federal facts.
  for (const ProjectionPeriodSummary& summary : summariesOnly->summaries()) {
    EXPECT_GT(summary.taxesByType.at({ProjectionTaxCategory::federalIncome}), 0);
    EXPECT_GT(summary.taxesByType.at({ProjectionTaxCategory::stateIncome, "CO"}), 0);
    EXPECT_GT(summary.federalAgi.value_or(0), 40000);
  }
}

}  // namespace
}  // namespace kestrova::engine
