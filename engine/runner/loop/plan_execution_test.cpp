#include "engine/runner/loop/plan_execution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/runner/loop/runner_test_support.h"
#include "engine/runner/run/run_scratch.h"
#include "engine/runner/setup/financial_plan_runner.h"
#include "engine/runner/state/insufficient_funds_error.h"
#include "engine/state/user_account_context.h"
#include "source_paths.h"

namespace kestrova::engine {
namespace {

using testing::checkingOnly;
using testing::planOf;
using testing::stateOf;

PlanExecutionOutputs detailed() {
  return {.emitSnapshots = true, .emitSummaries = true, .emitFinancialSnapshots = true};
}

double netWorth(const PlanExecution& execution) {
  double total = 0.0;
  for (const auto& [id, entity] : execution.currentEntities()) total += netWorthShare(*entity, entity->value);
  return total;
}

const char* const holdingsOnly = R"({
  "cashAccounts": [{"id": "checking", "name": "Checking", "type": "cash", "balance": 10000.0}],
  "investmentAccounts": [{"id": "brokerage", "name": "Brokerage", "type": "taxableInvestment", "balance": 100000.0,
                          "allocation": {"stock": 1.0}, "defaultFrequency": "monthly"}]})";

// The summaries with their maps are built from the kept ones when asked for: an ask before the
// run has kept any must not hide the years kept after it, and a hand-over leaves none behind.
TEST(PlanExecutionTest, SummariesAskedForBeforeAndAfterTheRunAndHandedOver) {
  const DateTime today = DateTime::utc(2030, 1, 1);
  Json sections{{"assumptions", testing::constantAssumptions(0.03, 0.06, 0.02)}};
  FinancialPlanRunner runner(planOf(2030, 2032, sections), stateOf(holdingsOnly, today), {}, std::nullopt,
                             std::nullopt);
  const auto execution = runner.createExecution({.emitSummaries = true});
  EXPECT_TRUE(execution->summaries().empty());
  execution->processAll();

  ASSERT_EQ(execution->summaries().size(), 3u);
  ASSERT_EQ(execution->keptSummaries().size(), 3u);
  for (size_t year = 0; year < 3; ++year) {
    EXPECT_EQ(execution->summaries()[year].period.start.year(), 2030 + static_cast<int64_t>(year));
  }
  const std::string lastYear = execution->summaries()[2].toJson().dump();
  const CompactPeriodSummaries handedOver = execution->takeKeptSummaries();
  ASSERT_EQ(handedOver.size(), 3u);
  EXPECT_EQ(handedOver.at(2).toJson().dump(), lastYear);
  EXPECT_TRUE(execution->keptSummaries().empty());
  EXPECT_TRUE(execution->summaries().empty());
}

TEST(PlanExecutionTest, HoldingsOnlyPlanCompoundsYearByYearWithTheInflationIndex) {
  const DateTime today = DateTime::utc(2030, 1, 1);
  Json sections{{"assumptions", testing::constantAssumptions(0.03, 0.06, 0.02)}};
  FinancialPlanRunner runner(planOf(2030, 2032, sections), stateOf(holdingsOnly, today), {}, std::nullopt,
                             std::nullopt);
  const auto execution = runner.createExecution(detailed());
  execution->processAll();

  ASSERT_EQ(execution->summaries().size(), 3u);
  ASSERT_EQ(execution->snapshots().size(), 3u);
  double previous = 110000.0;
  for (size_t year = 0; year < 3; ++year) {
    const ProjectionPeriodSummary& summary = execution->summaries()[year];
    EXPECT_NEAR(summary.relativeInflationIndex, std::pow(1.03, static_cast<double>(year + 1)), 1e-6);
    const double total = execution->snapshots()[year].totalNetWorth();
    // Stock at 6 % and cash at 2 % a year, compounded between monthly checkpoints.
    EXPECT_GT(total, previous * 1.055);
    EXPECT_LT(total, previous * 1.0575);
    EXPECT_NEAR(summary.networthChange, total - previous, 1e-6);
    previous = total;
  }
  EXPECT_EQ(execution->periodCount(), 3);
  EXPECT_FALSE(execution->terminated());
  EXPECT_NEAR(netWorth(*execution), previous, 1e-6);
  EXPECT_EQ(execution->terminalSnapshotTime(), DateTime::utc(2032, 12, 31, 23, 59, 59, 998));
}

TEST(PlanExecutionTest, HoldingsTurningNegativeStopTheRunAtTheDaysSnapshot) {
  // Events of the replayed past (before today) never stop the run; the first one from today on does.
  const DateTime today = DateTime::utc(2030, 6, 15);
  const char* overdrawn =
      R"({"cashAccounts": [{"id": "checking", "name": "Checking", "type": "cash", "balance": -100.0}]})";
  FinancialPlanRunner runner(planOf(2030, 2031), stateOf(overdrawn, today), {}, std::nullopt, std::nullopt);
  const auto execution = runner.createExecution({.emitSummaries = true, .emitYearlyNetWorth = true});
  execution->processAll();

  EXPECT_TRUE(execution->terminated());
  EXPECT_EQ(execution->stats().terminationCount, 1);
  EXPECT_EQ(execution->terminalSnapshotTime(), DateTime::utc(2030, 6, 15, 23, 59, 59, 998));
  ASSERT_EQ(execution->summaries().size(), 1u);
  ASSERT_EQ(execution->yearlyNetWorth().size(), 1u);
  EXPECT_EQ(execution->yearlyNetWorth()[0].year, 2030);
  EXPECT_FALSE(execution->hasMoreEvents());
}

TEST(PlanExecutionTest, SameTimeFlowsMergeOnlyInBatchMode) {
  const DateTime today = DateTime::utc(2030, 1, 1);
  Json sections = Json::parse(R"({
    "incomes": [{"id": "salary", "name": "Salary", "type": "salary", "annualAmount": 12000.0, "frequency": "monthly"},
                {"id": "pension-a", "name": "Pension A", "type": "pension", "annualAmount": 12000.0, "frequency": "monthly"},
                {"id": "pension-b", "name": "Pension B", "type": "pension", "annualAmount": 12000.0, "frequency": "monthly"}],
    "expenses": [{"id": "living", "name": "Living", "type": "livingExpense", "annualAmount": 1200.0, "frequency": "monthly"},
                 {"id": "health", "name": "Health", "type": "healthCare", "annualAmount": 1200.0, "frequency": "monthly"},
                 {"id": "travel", "name": "Travel", "type": "travel", "annualAmount": 1200.0, "frequency": "monthly"}]})");
  const FinancialPlan plan = planOf(2030, 2030, sections);
  struct Case {
    PlanExecutionOutputs outputs;
    int64_t incomeEvents, expenseEvents, reduced;
  };
  // Batch mode: salaries never merge, the two pensions do, the three expenses share one rule.
  // The incomes owe the flat tax of 10 %.
  for (const Case& c : {Case{{}, 24, 12, 12 + 24}, Case{detailed(), 36, 36, 0}}) {
    FinancialPlanRunner runner(plan, stateOf(checkingOnly, today), {}, std::nullopt, std::nullopt);
    const auto execution = runner.createExecution(c.outputs);
    execution->processAll();
    EXPECT_EQ(execution->stats().incomeEvents, c.incomeEvents);
    EXPECT_EQ(execution->stats().expenseEvents, c.expenseEvents);
    EXPECT_EQ(execution->stats().batchedEventsReduced, c.reduced);
    EXPECT_NEAR(netWorth(*execution), 5000.0 + 36000.0 - 3600.0 - 3600.0, 1e-6);
  }
}

// Without diagnostics a run reads no clock: each kind of event is counted, and every timer stays 0.
TEST(PlanExecutionTest, RunsWithoutDiagnosticsCountEventsAndTimeNone) {
  const DateTime today = DateTime::utc(2030, 1, 1);
  Json sections = Json::parse(R"({
    "incomes": [{"id": "salary", "name": "Salary", "type": "salary", "annualAmount": 12000.0, "frequency": "monthly"}],
    "expenses": [{"id": "living", "name": "Living", "type": "livingExpense", "annualAmount": 1200.0, "frequency": "monthly"}]})");
  FinancialPlanRunner runner(planOf(2030, 2030, sections), stateOf(holdingsOnly, today), {}, std::nullopt,
                             std::nullopt);
  for (const PlanExecutionOutputs& outputs : {PlanExecutionOutputs{}, detailed()}) {
    const auto execution = runner.createExecution(outputs);
    execution->processAll();
    const PlanExecutionStats& stats = execution->stats();
    EXPECT_EQ(stats.incomeEvents, 12);
    EXPECT_EQ(stats.expenseEvents, 12);
    EXPECT_GT(stats.entityCheckpointEvents, 0);
    EXPECT_EQ(stats.taxEvents, 1);
    EXPECT_EQ(stats.inflationEvents, 1);
    EXPECT_EQ(stats.snapshotEvents, 1);
    const PlanExecutionTimers& timers = stats.micros;
    for (const int64_t micros :
         {timers.autoInvestment, timers.rothConversion, timers.income, timers.expense, timers.checkpoint, timers.tax,
          timers.taxInput, timers.taxCalculation, timers.taxFunding, timers.taxSummary, timers.inflation,
          timers.snapshot, timers.termination, timers.resetAccountBalances}) {
      EXPECT_EQ(micros, 0);
    }
  }
}

// Runs lent one worker's scratch hand each other the payment of a merged group only for the
// amounts it was made for: a run under other inflation pays its own amounts, and the next run
// under the plan's inflation its own again.
TEST(PlanExecutionTest, ReplayedRunsPayTheirMergedExpensesAtTheirOwnInflation) {
  Json sections = Json::parse(R"({
    "incomes": [{"id": "pension-a", "name": "Pension A", "type": "pension", "annualAmount": 24000.0, "frequency": "monthly"},
                {"id": "pension-b", "name": "Pension B", "type": "pension", "annualAmount": 12000.0, "frequency": "monthly"}],
    "expenses": [{"id": "living", "name": "Living", "type": "livingExpense", "annualAmount": 30000.0, "frequency": "monthly",
                  "inflationAdjusted": true},
                 {"id": "health", "name": "Health", "type": "healthCare", "annualAmount": 9000.0, "frequency": "monthly",
                  "inflationAdjusted": true}]})");
  const FinancialPlanRunner runner(planOf(2030, 2034, sections),
                                   stateOf(testing::investedHousehold, DateTime::utc(2030, 1, 1)), {}, std::nullopt,
                                   std::nullopt);
  const auto figuresOf = [&runner](bool steepInflation, RunScratch* scratch) {
    std::optional<std::vector<AssumptionGeneratorPtr>> generators;
    if (steepInflation) {
      generators = planOf(2030, 2034, {{"assumptions", testing::constantAssumptions(0.08)}}).assumptionGenerators;
    }
    const auto execution = runner.createExecution({.emitYearlyNetWorth = true}, std::move(generators), scratch);
    execution->processAll();
    Json figures = Json::array({execution->stats().batchedEventsReduced});
    for (const YearlyNetWorthPoint& point : execution->yearlyNetWorth()) figures.push_back(point.toJson());
    return figures.dump();
  };
  const std::string planInflation = figuresOf(false, nullptr);
  const std::string steepInflation = figuresOf(true, nullptr);
  ASSERT_NE(planInflation, steepInflation);
  // Twelve months a year of two merged pensions and two merged expenses.
  ASSERT_EQ(Json::parse(planInflation)[0], 5 * 12 * 2);

  std::vector<std::string> replayed;
  RunScratch scratch;
  for (const bool steep : {false, false, true, false}) replayed.push_back(figuresOf(steep, &scratch));
  EXPECT_EQ(replayed, (std::vector<std::string>{planInflation, planInflation, steepInflation, planInflation}));
}

// Every month's merged payment is for the same amounts, so only the group's own place tells a
// run which kept payment of the scratch is this month's: the checking account's 5,000 pays four
// months of 600 and 600 and leaves 200 for the fifth, in May, however many runs came before.
TEST(PlanExecutionTest, ReplayedRunsPayEachMergedGroupOfEqualAmountsAtItsOwnTime) {
  Json sections = Json::parse(R"({
    "expenses": [{"id": "living", "name": "Living", "type": "livingExpense", "annualAmount": 7200.0, "frequency": "monthly"},
                 {"id": "health", "name": "Health", "type": "healthCare", "annualAmount": 7200.0, "frequency": "monthly"}]})");
  const FinancialPlanRunner runner(planOf(2030, 2030, sections), stateOf(checkingOnly, DateTime::utc(2030, 1, 1)), {},
                                   std::nullopt, std::nullopt);
  RunScratch scratch;
  for (int run = 0; run < 3; ++run) {
    const auto execution = runner.createExecution({.emitYearlyNetWorth = true}, std::nullopt, &scratch);
    try {
      execution->processAll();
      ADD_FAILURE() << "run " << run << " paid every month";
    } catch (const InsufficientFundsError& error) {
      EXPECT_EQ(error.eventTime().toUtc().month(), 5) << "run " << run;
      EXPECT_NEAR(error.funded(), 200.0, 1e-9) << "run " << run;
    }
    EXPECT_EQ(execution->stats().batchedEventsReduced, 5) << "run " << run;
  }
}

// A worker's scratch serves set-ups of other plans in turn, each made where the last one was
// dropped: a merged income, kept for the group's place whatever its amounts, must never pay
// another plan's pensions. Two pensions merge each month and owe the flat tax of 10 %; the
// checking account's 5,000 earns nothing.
TEST(PlanExecutionTest, RunsOfOneScratchNeverReplayAnotherSetUpsSchedule) {
  struct Case {
    double pensionA, pensionB, netWorth;
  };
  const Case large{24000.0, 12000.0, 5000.0 + 0.9 * 36000.0};
  const Case small{6000.0, 6000.0, 5000.0 + 0.9 * 12000.0};
  RunScratch scratch;
  for (const Case& c : {large, small, large, small}) {
    Json sections{{"incomes", Json::array()}};
    for (const auto& [id, amount] : {std::pair{"pension-a", c.pensionA}, std::pair{"pension-b", c.pensionB}}) {
      sections["incomes"].push_back(
          {{"id", id}, {"name", id}, {"type", "pension"}, {"annualAmount", amount}, {"frequency", "monthly"}});
    }
    const auto runner = std::make_unique<const FinancialPlanRunner>(
        planOf(2030, 2030, sections), stateOf(checkingOnly, DateTime::utc(2030, 1, 1)), PlanExecutionPrecision{},
        std::nullopt, std::nullopt);
    const auto execution = runner->createExecution({}, std::nullopt, &scratch);
    execution->processAll();
    EXPECT_EQ(execution->stats().batchedEventsReduced, 12) << c.pensionA;
    EXPECT_NEAR(netWorth(*execution), c.netWorth, 1e-6) << c.pensionA;
  }
}

// A run keeping snapshots takes each event of the set-up's schedule in turn, a batch run pays the
// merged groups; both restate the same checkpoint events of one scratch. In any order they must
// end each year at the same net worth, and the batch runs at exactly the same.
TEST(PlanExecutionTest, RunsKeepingSnapshotsAndBatchRunsOfOneSetUpAgree) {
  Json sections = Json::parse(R"({
    "incomes": [{"id": "pension-a", "name": "Pension A", "type": "pension", "annualAmount": 24000.0, "frequency": "monthly"},
                {"id": "pension-b", "name": "Pension B", "type": "pension", "annualAmount": 12000.0, "frequency": "monthly"}],
    "expenses": [{"id": "living", "name": "Living", "type": "livingExpense", "annualAmount": 50000.0, "frequency": "monthly",
                  "inflationAdjusted": true},
                 {"id": "health", "name": "Health", "type": "healthCare", "annualAmount": 9000.0, "frequency": "monthly"},
                 {"id": "travel", "name": "Travel", "type": "travel", "annualAmount": 6000.0, "frequency": "quarterly"}]})");
  const FinancialPlanRunner runner(planOf(2030, 2034, sections),
                                   stateOf(testing::investedHousehold, DateTime::utc(2030, 1, 1)), {}, std::nullopt,
                                   std::nullopt);
  RunScratch scratch;
  const auto yearEnds = [&](const PlanExecutionOutputs& outputs) {
    PlanExecutionOutputs withPoints = outputs;
    withPoints.emitYearlyNetWorth = true;
    const auto execution = runner.createExecution(withPoints, std::nullopt, &scratch);
    execution->processAll();
    EXPECT_FALSE(execution->terminated());
    EXPECT_EQ(execution->stats().batchedEventsReduced > 0, !outputs.emitSnapshots);
    std::vector<double> netWorths;
    for (const YearlyNetWorthPoint& point : execution->yearlyNetWorth()) netWorths.push_back(point.nominalNetWorth);
    return netWorths;
  };
  const std::vector<double> firstBatch = yearEnds({});
  const std::vector<double> detail = yearEnds(detailed());
  const std::vector<double> secondBatch = yearEnds({});
  const std::vector<double> secondDetail = yearEnds(detailed());
  ASSERT_EQ(detail.size(), 5u);
  EXPECT_EQ(secondBatch, firstBatch);
  EXPECT_EQ(secondDetail, detail);
  ASSERT_EQ(firstBatch.size(), detail.size());
  for (size_t year = 0; year < detail.size(); ++year) {
    EXPECT_NEAR(firstBatch[year], detail[year], 1e-6 * detail[year]) << 2030 + year;
  }
}

TEST(PlanExecutionTest, IncomeSetsAsideItsPercentageForAutomaticInvestmentEvenBelowOnePercent) {
  const DateTime today = DateTime::utc(2030, 1, 1);
  // Investments that start after the run only collect what incomes set aside for them.
  Json sections = Json::parse(R"({
    "incomes": [{"id": "salary", "name": "Salary", "type": "salary", "annualAmount": 36000.0, "frequency": "monthly",
                 "endDate": "2030-01-31T00:00:00Z"}],
    "autoInvestments": [
      {"id": "tenth", "name": "Tenth", "strategy": "incomePercentage", "sourceCashEntityId": "checking_cash",
       "targetInvestmentAccountId": "brokerage", "frequency": "monthly", "incomePercentage": 0.10, "startDate": "2031-06-01T00:00:00Z"},
      {"id": "half-percent", "name": "Half a percent", "strategy": "incomePercentage", "sourceCashEntityId": "checking_cash",
       "targetInvestmentAccountId": "brokerage", "frequency": "monthly", "incomePercentage": 0.005, "startDate": "2031-06-01T00:00:00Z"}]})");
  FinancialPlanRunner runner(planOf(2030, 2030, sections), stateOf(checkingOnly, today), {}, std::nullopt,
                             std::nullopt);
  const auto execution = runner.createExecution(detailed());
  execution->processAll();
  EXPECT_NEAR(execution->autoInvestmentContexts().at("tenth").pendingContribution, 300.0, 1e-9);
  EXPECT_NEAR(execution->autoInvestmentContexts().at("half-percent").pendingContribution, 15.0, 1e-9);
}

TEST(PlanExecutionTest, AnInvestmentDrawsOnlyOnWhatWasSetAsideForIt) {
  // A fixed-amount rule comes first, so the percentage rules' places among the plan's rules are
  // not their places among what incomes set aside. January's salary of 3,000 sets aside 300 for
  // "tenth" (invested from February) and 1,500 for "half" (invested from next year).
  Json sections = Json::parse(R"({
    "incomes": [{"id": "salary", "name": "Salary", "type": "salary", "annualAmount": 36000.0, "frequency": "monthly",
                 "endDate": "2030-01-31T00:00:00Z"}],
    "autoInvestments": [
      {"id": "fixed", "name": "Fixed", "strategy": "fixedAmount", "sourceCashEntityId": "checking_cash",
       "targetInvestmentAccountId": "brokerage", "frequency": "monthly", "amount": 100.0,
       "startDate": "2031-06-01T00:00:00Z"},
      {"id": "tenth", "name": "Tenth", "strategy": "incomePercentage", "sourceCashEntityId": "checking_cash",
       "targetInvestmentAccountId": "brokerage", "frequency": "monthly", "incomePercentage": 0.10,
       "startDate": "2030-02-01T00:00:00Z"},
      {"id": "half", "name": "Half", "strategy": "incomePercentage", "sourceCashEntityId": "checking_cash",
       "targetInvestmentAccountId": "brokerage", "frequency": "monthly", "incomePercentage": 0.5,
       "startDate": "2031-06-01T00:00:00Z"}]})");
  FinancialPlanRunner runner(planOf(2030, 2030, sections),
                             stateOf(testing::investedHousehold, DateTime::utc(2030, 1, 1)), {}, std::nullopt,
                             std::nullopt);
  const auto execution = runner.createExecution(detailed());
  execution->processAll();
  EXPECT_NEAR(execution->autoInvestmentContexts().at("tenth").pendingContribution, 0.0, 1e-9);
  EXPECT_NEAR(execution->autoInvestmentContexts().at("half").pendingContribution, 1500.0, 1e-9);
}

TEST(PlanExecutionTest, StartingBeforeTodayResetsBalancesToTodaysState) {
  // The past part of the year is replayed, then the balances are today's again.
  const DateTime today = DateTime::utc(2030, 7, 1);
  Json sections{{"expenses", Json::parse(R"([{"id": "living", "name": "Living", "type": "livingExpense",
                                              "annualAmount": 1200.0, "frequency": "monthly"}])")}};
  FinancialPlanRunner runner(planOf(2030, 2030, sections), stateOf(checkingOnly, today), {}, std::nullopt,
                             std::nullopt);
  const auto execution = runner.createExecution(detailed());
  execution->processAll();
  EXPECT_EQ(execution->stats().resetAccountBalancesEvents, 1);
  // Six monthly payments from July to December out of today's 5,000.
  EXPECT_NEAR(netWorth(*execution), 5000.0 - 600.0, 1e-6);
}

TEST(PlanExecutionTest, MoneyShortInTheReplayedPastStopsNothingButShortFromTodayOnStops) {
  // Today is November 15: January to October are replayed on today's balances, 1,000 a month.
  const DateTime today = DateTime::utc(2030, 11, 15);
  Json sections{{"expenses", Json::parse(R"([{"id": "living", "name": "Living", "type": "livingExpense",
                                              "annualAmount": 12000.0, "frequency": "monthly"}])")}};
  const FinancialPlan plan = planOf(2030, 2030, sections);

  // 5,000 run out in May; the reset gives the 5,000 back for November and December.
  FinancialPlanRunner funded(plan, stateOf(checkingOnly, today), {}, std::nullopt, std::nullopt);
  const auto execution = funded.createExecution(detailed());
  execution->processAll();
  EXPECT_FALSE(execution->terminated());
  EXPECT_NEAR(netWorth(*execution), 5000.0 - 2000.0, 1e-6);
  ASSERT_EQ(execution->summaries().size(), 1u);
  // Every month of the year was paid, five of them out of an overdrawn pool.
  EXPECT_NEAR(execution->summaries()[0].totalExpenses(), 12000.0, 1e-6);
  EXPECT_EQ(execution->terminalSnapshotTime(), DateTime::utc(2030, 12, 31, 23, 59, 59, 998));

  // With 500 today, November's payment is the first one that still finds the money short.
  const char* const fiveHundred =
      R"({"cashAccounts": [{"id": "checking", "name": "Checking", "type": "cash", "balance": 500.0}]})";
  FinancialPlanRunner shortToday(plan, stateOf(fiveHundred, today), {}, std::nullopt, std::nullopt);
  const auto stopped = shortToday.createExecution(detailed());
  try {
    stopped->processAll();
    ADD_FAILURE() << "November's payment did not fail";
  } catch (const InsufficientFundsError& error) {
    EXPECT_EQ(error.eventTime(), DateTime::utc(2030, 11, 30, 23, 59, 59, 555));
    EXPECT_DOUBLE_EQ(error.funded(), 500.0);
  }
}

TEST(PlanExecutionTest, AFlowEndingMidYearPaysItsLastYearUpToItsEndOnEveryPath) {
  // Two pensions of 6,000 a year each (12,000 together), ending on the same day in 2030; taxed at
  // the flat 10 %. Batch runs merge the two into one income, detailed runs pay each, and interval
  // buckets of three months add up a monthly pension's occurrences in each bucket.
  //
  // Annual: the year's one payment falls on the last day, for the share of the year up to it:
  //   ending March 31:  (90 days - 0.455 s) / (365 days - 0.455 s) of 12,000 = 2,958.904...
  //   ending August 20: 232 days (31+28+31+30+31+30+31+20) of 365 = 7,627.397...
  // (the 0.455 s: a payment falls at 23:59:59.545 of its day, a year's share is measured to that
  // instant of December 31). Monthly: whole months to the end, a partial month pays nothing:
  //   ending March 31: 3 x 1,000; ending August 20: 7 x 1,000 (January to July).
  const auto daysOfYear = [](double days) { return 12000.0 * (days * 86400.0 - 0.455) / (365.0 * 86400.0 - 0.455); };
  struct Case {
    const char* frequency;
    const char* endDate;
    double paid;
  };
  const Json intervalBuckets = Json::parse(R"({"precision": {"mode": "interval", "intervalMonths": 3}})");
  for (const Case& c :
       {Case{"annual", "2030-03-31T00:00:00Z", daysOfYear(90)}, Case{"annual", "2030-08-20T00:00:00Z", daysOfYear(232)},
        Case{"monthly", "2030-03-31T00:00:00Z", 3000.0}, Case{"monthly", "2030-08-20T00:00:00Z", 7000.0}}) {
    Json incomes = Json::array();
    for (const char* id : {"pension-a", "pension-b"}) {
      incomes.push_back({{"id", id},
                         {"name", id},
                         {"type", "pension"},
                         {"annualAmount", 6000.0},
                         {"frequency", c.frequency},
                         {"endDate", c.endDate}});
    }
    for (const bool interval : {false, true}) {
      Json sections{{"incomes", incomes}};
      if (interval) sections["execution"] = intervalBuckets;
      const FinancialPlan plan = planOf(2030, 2030, sections);
      for (const PlanExecutionOutputs& outputs : {PlanExecutionOutputs{}, detailed()}) {
        FinancialPlanRunner runner(plan, stateOf(checkingOnly, DateTime::utc(2030, 1, 1)), {}, std::nullopt,
                                   std::nullopt);
        const auto execution = runner.createExecution(outputs);
        execution->processAll();
        if (!outputs.emitSummaries) {
          EXPECT_GT(execution->stats().batchedEventsReduced, 0);
        }
        EXPECT_NEAR(netWorth(*execution), 5000.0 + 0.9 * c.paid, 1e-6)
            << c.frequency << " to " << c.endDate << (interval ? ", interval" : ", real")
            << (outputs.emitSummaries ? ", detailed" : ", batch");
      }
    }
  }
}

TEST(PlanExecutionTest, ARunEndingInJuneSettlesAndClosesItsLastPartialYearOnItsLastDay) {
  // 1,000 of salary a month, taxed at the flat 10 %, prices rising 3 % a year from January 1, 2030.
  const DateTime today = DateTime::utc(2030, 1, 1);
  Json sections{{"endDate", "2031-06-30T00:00:00Z"},
                {"incomes", Json::parse(R"([{"id": "salary", "name": "Salary", "type": "salary",
                                             "annualAmount": 12000.0, "frequency": "monthly"}])")}};
  FinancialPlanRunner runner(planOf(2030, 2031, sections), stateOf(checkingOnly, today), {}, std::nullopt,
                             std::nullopt);
  const auto execution = runner.createExecution(detailed());
  execution->processAll();

  EXPECT_EQ(execution->stats().taxEvents, 2);
  EXPECT_EQ(execution->stats().inflationEvents, 2);
  EXPECT_EQ(execution->periodCount(), 2);
  EXPECT_EQ(execution->terminalSnapshotTime(), DateTime::utc(2031, 6, 30, 23, 59, 59, 998));
  ASSERT_EQ(execution->summaries().size(), 2u);
  // 2030: 5,000 + 12,000 - 1,200; 2031: six months, 6,000 - 600.
  EXPECT_NEAR(execution->summaries()[0].totalNetworth(), 15800.0, 1e-6);
  const ProjectionPeriodSummary& lastYear = execution->summaries()[1];
  EXPECT_NEAR(lastYear.netTaxAmount, 600.0, 1e-6);
  EXPECT_NEAR(lastYear.totalNetworth(), 21200.0, 1e-6);
  // 1.03 ^ (1 + 181 / 365) at June 30, 2031.
  EXPECT_NEAR(lastYear.relativeInflationIndex, 1.0452089, 1e-6);
  ASSERT_EQ(execution->snapshots().size(), 2u);
  EXPECT_NEAR(execution->snapshots()[1].totalNetWorthInflationAdjusted(), 21200.0 / 1.0452089, 1e-2);
}

TEST(PlanExecutionTest, AStopReadsItsFiguresAtTheStopsInflationIndex) {
  // Overdrawn today, June 15: the run stops at that day's snapshot, 166 days into a year of 3 %
  // inflation, where the index is 1.03 ^ (166 / 365) and no longer the start's 1.
  const DateTime today = DateTime::utc(2030, 6, 15);
  const char* overdrawn =
      R"({"cashAccounts": [{"id": "checking", "name": "Checking", "type": "cash", "balance": -100.0}]})";
  FinancialPlanRunner runner(planOf(2030, 2031), stateOf(overdrawn, today), {}, std::nullopt, std::nullopt);
  const auto execution = runner.createExecution(detailed());
  execution->processAll();

  ASSERT_TRUE(execution->terminated());
  const double index = 1.0135340;
  EXPECT_NEAR(execution->inflationIndex(), index, 1e-6);
  ASSERT_EQ(execution->summaries().size(), 1u);
  EXPECT_NEAR(execution->summaries()[0].relativeInflationIndex, index, 1e-6);
  ASSERT_EQ(execution->snapshots().size(), 1u);
  EXPECT_NEAR(execution->snapshots()[0].totalNetWorth(), -100.0, 1e-9);
  EXPECT_NEAR(execution->snapshots()[0].totalNetWorthInflationAdjusted(), -100.0 / index, 1e-4);
}

TEST(PlanExecutionTest, ARothConversionWhoseAccountsAreMissingConvertsNothingAndTheRunGoesOn) {
  const DateTime today = DateTime::utc(2030, 1, 1);
  Json sections = Json::parse(R"({"rothConversions": [{"id": "fill", "name": "Fill", "strategy": "fillBracket",
    "sourceAccountIds": ["ira"], "destinationAccountId": "roth", "targetTopRate": 0.22}]})");
  FinancialPlanRunner runner(planOf(2030, 2030, sections), stateOf(checkingOnly, today), {}, std::nullopt,
                             std::nullopt);
  const auto execution = runner.createExecution(detailed());
  execution->processAll();
  EXPECT_EQ(execution->stats().rothConversionEvents, 1);
  ASSERT_EQ(execution->summaries().size(), 1u);
  EXPECT_EQ(execution->summaries()[0].rothConversionIncome, 0);
}

// A retiree in California spends from a brokerage bought below its value, so that sales realise
// gains the year's tax reports, under 3 % inflation.
TEST(PlanExecutionTest, SnapshotsRestateTheYearsFlowsInStartMoneyAndSummariesAreTheSameWithoutThem) {
  const DateTime today = DateTime::utc(2030, 1, 1);
  Json sections = Json::parse(R"({"expenses": [{"id": "living", "name": "Living", "type": "livingExpense",
    "annualAmount": 60000.0, "frequency": "monthly"}]})");
  sections["assumptions"] = testing::constantAssumptions(0.03, 0.06, 0.02);
  const UserAccountContext household = UserAccountContext::fromJson(Json::parse(R"({
    "users": [{"id": "ana", "name": "Ana", "birthYear": 1962}], "primaryUserId": "ana",
    "countryCode": "USA", "stateCode": "CA"})"));
  FinancialPlanRunner runner(planOf(2030, 2031, sections), stateOf(testing::investedHousehold, today), {},
                             KESTROVA_RULE_PACKS, household);
  const auto withSnapshots = runner.createExecution(detailed());
  withSnapshots->processAll();
  const auto summariesOnly = runner.createExecution({.emitSummaries = true});
  summariesOnly->processAll();

  ASSERT_EQ(withSnapshots->snapshots().size(), 2u);
  const double indexes[] = {1.03, 1.03 * 1.03};
  for (size_t year = 0; year < 2; ++year) {
    const PlanProjectionSnapshot& snapshot = withSnapshots->snapshots()[year];
    ASSERT_FALSE(snapshot.derivedEntities.empty());
    for (const auto* entities : {&snapshot.derivedEntities, &snapshot.taxEntities}) {
      for (const EntityPtr& entity : *entities) {
        EXPECT_NEAR(entity->inflationAdjustedValue, entity->value / indexes[year], 1e-9 * std::abs(entity->value))
            << entity->id;
      }
    }
    const std::string gainsId = "tax_summary_capital_gains_" + std::to_string(2030 + year);
    const bool gainsShown = std::ranges::any_of(
        snapshot.taxEntities, [&](const EntityPtr& entity) { return entity->id == gainsId && entity->value > 0; });
    EXPECT_TRUE(gainsShown) << gainsId;
  }
  ASSERT_EQ(summariesOnly->summaries().size(), 2u);
  for (size_t year = 0; year < 2; ++year) {
    EXPECT_EQ(summariesOnly->summaries()[year].toJson().dump(), withSnapshots->summaries()[year].toJson().dump());
  }
}

}  // namespace
}  // namespace kestrova::engine
