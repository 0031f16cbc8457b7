#include "engine/api/finance_engine_api.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/api/financial_plan_simulator.h"
#include "engine/api/out_of_funds_stop.h"
#include "engine/plan/constant_assumption_generators.h"
#include "engine/runner/loop/runner_test_support.h"
#include "engine/runner/state/insufficient_funds_error.h"
#include "engine/tax/tax_configuration_error.h"
#include "engine/tax/tax_rule_pack_repository.h"
#include "engine/tax/temp_rule_pack_folder.h"

namespace kestrova::engine {
namespace {

TEST(FinanceEngineApiTest, ListsLocalJurisdictionsByRegionThenName) {
  const TempRulePackFolder folder;
  folder.writeManifest(R"({"current_year": 2025, "jurisdictions": [{"country": "US"}], "local_jurisdictions": [
    {"country": "US", "region": "md", "locality": "BAL", "name": "Baltimore City", "locality_type": "city"},
    {"country": "US", "region": "MD", "locality": "ALL", "name": "Allegany", "locality_type": "county"},
    {"country": "US", "region": "DE", "locality": "WIL", "name": "Wilmington", "locality_type": "city"},
    {"country": "US", "region": "MD", "locality": "ann", "name": "anne Arundel", "locality_type": "county"}]})");
  auto entries = FinanceEngineApi::listLocalTaxJurisdictions(folder.path());
  ASSERT_EQ(entries.size(), 4u);
  // Byte order: upper-case names before lower-case ones.
  EXPECT_EQ(entries[0].name, "Wilmington");
  EXPECT_EQ(entries[1].name, "Allegany");
  EXPECT_EQ(entries[2].name, "Baltimore City");
  EXPECT_EQ(entries[2].key.storageKey(), "US-MD-BAL");
  EXPECT_EQ(entries[3].name, "anne Arundel");

  // The list is the caller's own: changing it leaves the folder's manifest as it was.
  entries.clear();
  EXPECT_EQ(FinanceEngineApi::listLocalTaxJurisdictions(folder.path()).size(), 4u);
}

TEST(FinanceEngineApiTest, ListingWithoutAFolderReadsTheDefaultFolder) {
  const std::optional<std::string>& defaultFolder = TaxRulePackRepository::defaultDirectory();
  if (defaultFolder) {
    // The same localities, or the same error when the default folder holds no manifest.
    const auto listing = [](const std::optional<std::string>& folder) {
      std::vector<std::string> keys;
      try {
        for (const auto& entry : FinanceEngineApi::listLocalTaxJurisdictions(folder)) {
          keys.push_back(entry.key.storageKey());
        }
      } catch (const TaxConfigurationError& error) {
        keys.push_back(error.what());
      }
      return keys;
    };
    EXPECT_EQ(listing(std::nullopt), listing(defaultFolder));
  } else {
    // A build that is not a development build, run without TAVORIN_TAX_RULE_PACKS.
    EXPECT_THAT([] { FinanceEngineApi::listLocalTaxJurisdictions(); },
                ::testing::ThrowsMessage<MissingTaxRulePackError>(::testing::StrEq(
                    "No tax rule pack folder: TAVORIN_TAX_RULE_PACKS does not name a folder holding manifest.json")));
  }
}

TEST(FinanceEngineApiTest, ListingPassesOnManifestErrors) {
  const TempRulePackFolder folder;
  EXPECT_THROW(FinanceEngineApi::listLocalTaxJurisdictions(folder.path()), MissingTaxRulePackError);
  folder.writeManifest(R"({"current_year": 2025, "jurisdictions": [], "local_jurisdictions": [{"country": "US"}]})");
  try {
    FinanceEngineApi::listLocalTaxJurisdictions(folder.path());
    ADD_FAILURE() << "no error for a local entry without region";
  } catch (const TaxConfigurationError& error) {
    EXPECT_STREQ(error.what(), "Invalid tax rule pack manifest: Manifest local jurisdiction entry missing region");
  }
}

const DateTime newYear = DateTime::utc(2030, 1, 1);

TEST(FinanceEngineApiTest, CompletedRunHasNoStop) {
  const PlanProjectionRun run = FinanceEngineApi::runPlan(
      testing::planOf(2030, 2031), testing::stateOf(testing::checkingOnly, newYear), std::nullopt, std::nullopt);
  EXPECT_EQ(run.status, PlanProjectionStatus::completed);
  EXPECT_FALSE(run.stoppedAt);
  EXPECT_FALSE(run.stopReason);
  EXPECT_FALSE(run.stopDetails);
  EXPECT_EQ(run.summaries.size(), 2u);
  EXPECT_TRUE(run.snapshots.empty());
  ASSERT_TRUE(run.finalFinancialSnapshot);
  EXPECT_EQ(run.description, "API run for Test plan");
  EXPECT_EQ(run.runId.rfind("p1_", 0), 0u);
  EXPECT_EQ(run.runId.find_first_not_of("0123456789", 3), std::string::npos);
}

TEST(FinanceEngineApiTest, FailedExpensePaymentStopsTheRunWithItsDetails) {
  // 2,000 a month out of 5,000 of cash: March is short by 1,000.
  const Json expenses = Json::parse(R"([{"id": "living", "name": "Living", "type": "livingExpense",
                                         "annualAmount": 24000.0, "frequency": "monthly"}])");
  const PlanProjectionRun run =
      FinanceEngineApi::runPlan(testing::planOf(2030, 2031, {{"expenses", expenses}}),
                                testing::stateOf(testing::checkingOnly, newYear), std::nullopt, std::nullopt);
  EXPECT_EQ(run.status, PlanProjectionStatus::outOfFunds);
  EXPECT_EQ(run.stoppedAt, DateTime::utc(2030, 3, 31, 23, 59, 59, 555));
  EXPECT_EQ(run.stopReason, "insufficient_funds");
  ASSERT_TRUE(run.stopDetails);
  EXPECT_EQ(run.stopDetails->dump(),
            R"({"category":"expense withdrawal","fundingFailureCategory":"expenseWithdrawal","requested":2000.0,)"
            R"("funded":1000.0,"remaining":1000.0,"eventTime":"2030-03-31T23:59:59.555Z"})");
  EXPECT_TRUE(run.summaries.empty());
  EXPECT_FALSE(run.finalFinancialSnapshot);
}

TEST(FinanceEngineApiTest, AStoppedRunReportsItsFiguresAtTheStopsPriceLevel) {
  // 2,000 a month out of 5,000 of cash beside a car of 20,000: March is short. The run stops on
  // March 31, where prices rising 3 % a year stand at 1.03 ^ (90 / 365) of January's.
  const Json expenses = Json::parse(R"([{"id": "living", "name": "Living", "type": "livingExpense",
                                         "annualAmount": 24000.0, "frequency": "monthly"}])");
  const char* const cashAndCar = R"({
    "cashAccounts": [{"id": "checking", "name": "Checking", "type": "cash", "balance": 5000.0}],
    "assets": [{"id": "car", "name": "Car", "type": "vehicle", "value": 20000.0, "purchaseDate": 1609459200000,
                "purchasePrice": 32000.0}]})";
  const PlanProjectionRun run =
      FinanceEngineApi::runPlan(testing::planOf(2030, 2031, {{"expenses", expenses}}),
                                testing::stateOf(cashAndCar, newYear), std::nullopt, std::nullopt);
  ASSERT_EQ(run.status, PlanProjectionStatus::outOfFunds);
  EXPECT_EQ(run.stoppedAt, DateTime::utc(2030, 3, 31, 23, 59, 59, 555));
  const double index = 1.0073151;
  EXPECT_NEAR(run.terminalNetWorth, 20000.0, 1e-6);
  EXPECT_NEAR(run.terminalRelativeInflationIndex, index, 1e-6);
  EXPECT_NEAR(run.terminalNetWorthInflationAdjusted, 20000.0 / index, 1e-2);
}

TEST(FinanceEngineApiTest, ALateYearRetireeShortOfTheYearsPastOutflowIsProjectedFromToday) {
  // Today, November 15, 5,000 of cash: January to October's living costs of 10,000 are replayed
  // on it. From today a pension pays the living costs, taxed at the flat 10 %.
  const DateTime today = DateTime::utc(2030, 11, 15);
  const Json sections = Json::parse(R"({
    "incomes": [{"id": "pension", "name": "Pension", "type": "pension", "annualAmount": 12000.0,
                 "frequency": "monthly", "startDate": "2030-11-01T00:00:00Z"}],
    "expenses": [{"id": "living", "name": "Living", "type": "livingExpense", "annualAmount": 12000.0,
                  "frequency": "monthly"}]})");
  const PlanProjectionRun run =
      FinanceEngineApi::runPlan(testing::planOf(2030, 2031, sections), testing::stateOf(testing::checkingOnly, today),
                                std::nullopt, std::nullopt);
  EXPECT_EQ(run.status, PlanProjectionStatus::completed);
  EXPECT_FALSE(run.stoppedAt);
  EXPECT_FALSE(run.stopDetails);
  EXPECT_EQ(run.startDate, today);
  EXPECT_TRUE(run.isSuccessRun());
  ASSERT_EQ(run.summaries.size(), 2u);
  // 2030: two pension payments taxed 200; 2031: twelve taxed 1,200.
  EXPECT_NEAR(run.summaries[0].totalNetworth(), 4800.0, 1e-6);
  EXPECT_NEAR(run.finalNetWorth(), 3600.0, 1e-6);
}

TEST(FinanceEngineApiTest, ARunEndingBeforeDecember31IsTaxedAndSummarisedToItsLastDay) {
  // 1,000 of salary a month, taxed at the flat 10 %, on 5,000 of cash; prices rise 3 % a year.
  const Json incomes = Json::parse(R"([{"id": "salary", "name": "Salary", "type": "salary",
                                        "annualAmount": 12000.0, "frequency": "monthly"}])");
  struct Case {
    const char* endDate;
    DateTime lastSnapshot;
    size_t summaries;
    double netWorth;
    // 1.03 ^ (days since January 1, 2030 / 365).
    double index;
  };
  for (const Case& c : {Case{"2030-06-30T00:00:00Z", DateTime::utc(2030, 6, 30, 23, 59, 59, 998), 1,
                             5000.0 + 6000.0 - 600.0, 1.0147659},
                        Case{"2031-06-30T00:00:00Z", DateTime::utc(2031, 6, 30, 23, 59, 59, 998), 2,
                             5000.0 + 12000.0 - 1200.0 + 6000.0 - 600.0, 1.0452089}}) {
    SCOPED_TRACE(c.endDate);
    const PlanProjectionRun run =
        FinanceEngineApi::runPlan(testing::planOf(2030, 2031, {{"endDate", c.endDate}, {"incomes", incomes}}),
                                  testing::stateOf(testing::checkingOnly, newYear), std::nullopt, std::nullopt);
    EXPECT_EQ(run.status, PlanProjectionStatus::completed);
    EXPECT_TRUE(run.isSuccessRun());
    EXPECT_EQ(run.lastSnapshotTime(), c.lastSnapshot);
    ASSERT_EQ(run.summaries.size(), c.summaries);
    EXPECT_NEAR(run.finalSummary()->netTaxAmount, 600.0, 1e-6);
    EXPECT_NEAR(run.finalNetWorth(), c.netWorth, 1e-6);
    EXPECT_NEAR(run.terminalNetWorth, c.netWorth, 1e-6);
    EXPECT_NEAR(run.terminalRelativeInflationIndex, c.index, 1e-6);
    EXPECT_NEAR(run.terminalNetWorthInflationAdjusted, c.netWorth / c.index, 1e-2);
  }
}

// A car loan of 1,800 at no interest, 100 a month, beside 5,000 of cash: 2030 pays twelve
// payments (1,200), 2031 the six left (600). The year-end snapshots and the net worth by owner
// carry the balance left.
TEST(FinanceEngineApiTest, ARunPaysADebtDownByItsMonthlyPayment) {
  const char* const cashAndCarLoan = R"({
    "cashAccounts": [{"id": "checking", "name": "Checking", "type": "cash", "balance": 5000.0}],
    "debts": [{"id": "car", "name": "Car loan", "type": "autoLoan", "value": 1800.0, "originalPrincipal": 1800.0,
               "currentBalance": 1800.0, "interestRate": 0.0, "isFixedRate": true, "monthlyPayment": 100.0,
               "originationDate": 1893456000000}]})";
  const PlanProjectionRun run = FinanceEngineApi::runPlan(testing::planOf(2030, 2031),
                                                          testing::stateOf(cashAndCarLoan, DateTime::utc(2030, 1, 1)),
                                                          std::nullopt, std::nullopt, {.emitDetailedSnapshots = true});
  ASSERT_EQ(run.status, PlanProjectionStatus::completed);
  ASSERT_EQ(run.summaries.size(), 2u);
  ASSERT_EQ(run.snapshots.size(), 2u);
  const auto debtPaid = [&run](size_t year) {
    const double* paid = run.summaries[year].expensesByType.find(ExpenseType::debt);
    return paid != nullptr ? *paid : 0.0;
  };
  EXPECT_DOUBLE_EQ(debtPaid(0), 1200);
  EXPECT_DOUBLE_EQ(debtPaid(1), 600);
  ASSERT_EQ(run.snapshots[0].projectedSnapshot.debts.size(), 1u);
  EXPECT_DOUBLE_EQ(run.snapshots[0].projectedSnapshot.debts[0]->currentBalance, 600);
  EXPECT_DOUBLE_EQ(run.snapshots[1].projectedSnapshot.debts[0]->currentBalance, 0);
  // 5,000 − 1,200 of cash less the 600 still owed.
  EXPECT_DOUBLE_EQ(*run.summaries[0].networthByOwner.find("shared"), 3800 - 600);
  EXPECT_DOUBLE_EQ(run.finalNetWorth(), 5000 - 1800);
}

// Today, December 25: the year before today is replayed on today's balances and put back to them
// this morning, so the first year's flows and taxes are those of the calendar year and its
// balances move from today. 50,000 of cash, a house of 400,000 with a mortgage of 120,000 at
// 3.5 % whose 360 months started on June 25, 2013, a car loan of 18,000 at 6 % paid 580 a month,
// and a salary of 1,000 a month taxed at the flat 10 %.
TEST(FinanceEngineApiTest, AFirstYearFromDecember25BooksTheCalendarYearAndMovesTheBalancesFromToday) {
  const DateTime today = DateTime::utc(2026, 12, 25);
  const Json incomes = Json::parse(R"([{"id": "salary", "name": "Salary", "type": "salary",
                                        "annualAmount": 12000.0, "frequency": "monthly"}])");
  const char* const homeAndCar = R"({
    "cashAccounts": [{"id": "checking", "name": "Checking", "type": "cash", "balance": 50000.0}],
    "assets": [{"id": "home", "name": "Home", "type": "house", "value": 400000.0, "appreciationRate": 0.0,
                "purchaseDate": 1371600000000, "purchasePrice": 150000.0,
                "loan": {"principal": 150000.0, "currentBalance": 120000.0, "annualInterestRate": 0.035,
                         "termMonths": 360, "startDate": 1372118400000}}],
    "debts": [{"id": "car", "name": "Car loan", "type": "autoLoan", "value": 18000.0, "originalPrincipal": 25000.0,
               "currentBalance": 18000.0, "interestRate": 0.06, "isFixedRate": true, "monthlyPayment": 580.0,
               "originationDate": 1704067200000}]})";
  const PlanProjectionRun run = FinanceEngineApi::runPlan(
      testing::planOf(2026, 2027, {{"incomes", incomes}}), testing::stateOf(homeAndCar, today), std::nullopt,
      std::nullopt, {.emitDetailedSnapshots = true, .runStart = today});
  ASSERT_EQ(run.status, PlanProjectionStatus::completed);
  ASSERT_FALSE(run.summaries.empty());
  const ProjectionPeriodSummary& first = run.summaries[0];

  // The mortgage's term left at today: 162 of its 360 months are gone (June 25, 2013 to
  // December 25, 2026), 198 remain. With r = 0.035 / 12, (1 + r)^198 = 1.780082, so the payment
  // is 120,000 × r × 1.780082 / 0.780082 = 798.67 (counted from January 1 it would be 209
  // months and 767.64).
  const double mortgagePayment = 798.670765;
  // Twelve payments of each loan in the calendar year: eleven replayed before today, December's
  // after it.
  const double* debtPaid = first.expensesByType.find(ExpenseType::debt);
  ASSERT_NE(debtPaid, nullptr);
  EXPECT_NEAR(*debtPaid, 12 * mortgagePayment + 12 * 580, 1e-4);
  // The calendar year's salary and its tax.
  EXPECT_DOUBLE_EQ(*first.incomeByType.find(IncomeType::salary), 12000);
  EXPECT_NEAR(first.netTaxAmount, 1200, 1e-6);

  // From today's balances only December's payments and the year's tax are paid. December's
  // interest: 120,000 × r = 350 on the mortgage and 18,000 × 0.005 = 90 on the car loan.
  ASSERT_FALSE(run.snapshots.empty());
  const FinancialSnapshot& yearEnd = run.snapshots[0].projectedSnapshot;
  ASSERT_EQ(yearEnd.assets.size(), 1u);
  EXPECT_NEAR(yearEnd.assets[0]->loanBalance, 120000 + 350 - mortgagePayment, 1e-4);
  ASSERT_EQ(yearEnd.debts.size(), 1u);
  EXPECT_NEAR(yearEnd.debts[0]->currentBalance, 18000 + 90 - 580, 1e-6);
  ASSERT_EQ(yearEnd.cashAccounts.size(), 1u);
  EXPECT_NEAR(yearEnd.cashAccounts[0]->balance, 50000 + 1000 - mortgagePayment - 580 - 1200, 1e-4);
  // Today's net worth of 50,000 + 400,000 − 120,000 − 18,000 moves by December's salary less the
  // year's tax and December's interest: 1,000 − 1,200 − 350 − 90.
  EXPECT_NEAR(first.networthChange, 1000 - 1200 - 350 - 90, 1e-4);
}

TEST(FinanceEngineApiTest, APlanOverBeforeItsRunStartsIsRefusedByTheRunAndTheSimulationAlike) {
  const SimulationRequest deterministic = SimulationRequest::fromJson(
      {{"scenario", {{"id", "s"}, {"name", "Plan market"}, {"factoryType", "deterministic"}, {"runCount", 1}}},
       {"criteria", {{{"id", "funded"}, {"type", "neverOutOfFunds"}}}},
       {"percentiles", {50}},
       {"execution", Json::object()}});
  struct Case {
    int64_t firstYear;
    const char* endDate;
    DateTime today;
    const char* refusal;  // none: both run
  };
  const DateTime november15 = DateTime::utc(2030, 11, 15);
  const Case cases[] = {
      // Over before the run's year begins.
      {2028, "2029-12-31T00:00:00Z", newYear,
       "plan.endDate 2029-12-31T00:00:00.000Z lies before the run's start 2030-01-01T00:00:00.000Z: the plan is "
       "over and nothing can be projected"},
      // Over in the run's year, before today.
      {2030, "2030-06-30T00:00:00Z", november15,
       "plan.endDate 2030-06-30T00:00:00.000Z lies before the run's start 2030-11-15T00:00:00.000Z: the plan is "
       "over and nothing can be projected"},
      // Its last day is today: still a day to play.
      {2030, "2030-11-15T00:00:00Z", DateTime::utc(2030, 11, 15, 18), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.endDate);
    const FinancialPlan plan = testing::planOf(c.firstYear, 2031, {{"endDate", c.endDate}});
    const CurrentFinancialState state = testing::stateOf(testing::checkingOnly, c.today);
    const auto run = [&] { return FinanceEngineApi::runPlan(plan, state, std::nullopt, std::nullopt); };
    const auto simulate = [&] {
      return FinancialPlanSimulator().simulate(std::make_shared<const FinancialPlan>(plan), state, deterministic);
    };
    if (c.refusal) {
      EXPECT_THAT(run, ::testing::ThrowsMessage<ArgumentError>(::testing::StrEq(c.refusal)));
      EXPECT_THAT(simulate, ::testing::ThrowsMessage<ArgumentError>(::testing::StrEq(c.refusal)));
    } else {
      EXPECT_EQ(run().status, PlanProjectionStatus::completed);
      EXPECT_EQ(simulate().metrics.successRate, 1.0);
    }
  }
}

TEST(FinanceEngineApiTest, FailedPaymentIsReadFromItsError) {
  const InsufficientFundsError typed("expense withdrawal", 1200.0, 1000.0, DateTime::utc(2031, 3, 31, 23, 59, 59, 555),
                                     "byTaxBucket");
  EXPECT_STREQ(typed.what(),
               "Insufficient funds to cover expense withdrawal. requested=1200.0 funded=200.0 remaining=1000.0 "
               "eventTime=2031-03-31T23:59:59.555Z strategy=byTaxBucket");
  const OutOfFundsStop stop = OutOfFundsStop::of(typed);
  EXPECT_EQ(stop.eventTime, DateTime::utc(2031, 3, 31, 23, 59, 59, 555));
  EXPECT_EQ(stop.details.dump(),
            R"({"category":"expense withdrawal","fundingFailureCategory":"expenseWithdrawal","requested":1200.0,)"
            R"("funded":200.0,"remaining":1000.0,"eventTime":"2031-03-31T23:59:59.555Z"})");
  const InsufficientFundsError tax("tax payment", 90.5, 50.5, DateTime::utc(2031, 4, 15), "legacy");
  EXPECT_EQ(OutOfFundsStop::of(tax).details.at("fundingFailureCategory"), "taxPayment");
}

TEST(FinanceEngineApiTest, RunStartBecomesTheRunsNow) {
  const DateTime runStart = DateTime::local(2030, 5, 20, 9, 30);
  FinancialPlan plan = testing::planOf(2030, 2031);
  const AssumptionGeneratorPtr growth = plan.assumptionGenerators[1];
  const PlanProjectionRun run = FinanceEngineApi::runPlan(plan, testing::stateOf(testing::checkingOnly, newYear),
                                                          std::nullopt, std::nullopt, {.runStart = runStart});
  EXPECT_EQ(run.startDate, runStart.toUtc());
  const auto* inflation = dynamic_cast<const ConstantInflationGenerator*>(run.assumptionGenerators[0].get());
  ASSERT_NE(inflation, nullptr);
  EXPECT_EQ(inflation->baseDate(), runStart.toUtc());
  EXPECT_EQ(run.assumptionGenerators[1], growth);
}

TEST(FinanceEngineApiTest, IntervalPrecisionPlansAreProjectedInRealPrecision) {
  const Json sections = Json::parse(R"({"expenses": [{"id": "living", "name": "Living", "type": "livingExpense",
                                                      "annualAmount": 1200.0, "frequency": "monthly"}]})");
  FinancialPlan real = testing::planOf(2030, 2031, sections);
  FinancialPlan interval = real;
  interval.precision = PlanExecutionPrecision::interval(12);
  const auto state = testing::stateOf(testing::checkingOnly, newYear);
  EXPECT_EQ(FinanceEngineApi::runPlan(interval, state, std::nullopt, std::nullopt).toJson()["summaries"],
            FinanceEngineApi::runPlan(real, state, std::nullopt, std::nullopt).toJson()["summaries"]);
}

}  // namespace
}  // namespace kestrova::engine
