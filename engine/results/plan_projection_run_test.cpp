/*
 * Checks which record a run's getters answer from, when a run counts as a success, and the exact
 * JSON it writes. Each test starts from emptyRun and adds the records or terminal fields it needs,
 * often changing the same run between assertions, so the order of statements within a test
 * matters. The builders set plain and inflation-adjusted values separately, which lets the
 * expected figures be worked out by hand.
 */
#include "engine/results/plan_projection_run.h"

#include <memory>

#include <gtest/gtest.h>

#include "engine/base/shared_random_source.h"
#include "engine/plan/constant_assumption_generators.h"
#include "engine/plan/random_assumption_generators.h"
#include "engine/state/basic_entity.h"

namespace kestrova::engine {
namespace {

const DateTime start = DateTime::utc(2026, 1, 1);
const DateTime end = DateTime::utc(2030, 12, 31);

// A generator that no plan document stores.
class FixedSalaryGenerator final : public FinancialAssumptionGenerator {
 public:
  // The answer depends on neither the date nor the span, and no random number is drawn.
  FinancialAssumption generate(const DateTime&, const TimeSpan&) override {
    return FinancialAssumption::salaryRaiseRate(0.02);
  }
  AssumptionKind assumptionType() const override { return AssumptionKind::salaryRaiseRate; }
};

// Has terminal figures but no terminal time, so it counts as aborted until a test sets one. The
// terminal values differ from those used for the records, so an answer shows where it came from.
PlanProjectionRun emptyRun() {
  return PlanProjectionRun{
      .runId = "plan_1767225600000",
      .baseSnapshot = FinancialSnapshot{.date = start},
      .startDate = start,
      .endDate = end,
      .runDate = DateTime::fromMillisecondsSinceEpoch(1767225600123, false),
      .description = "API run for Retirement",
      .terminalPeriodCount = 3,
      .terminalNetWorth = 900,
      .terminalNetWorthInflationAdjusted = 800,
      .terminalRelativeInflationIndex = 1.125,
  };
}

// The period starts on 1 January of `year` and ends as the next year begins. The adjusted net
// worth is not given but follows from the index: 500 at 1.25 gives 400.
ProjectionPeriodSummary summaryEndingAt(int64_t year, double networth, double index) {
  return ProjectionPeriodSummary{.period = Period(DateTime::utc(year, 1, 1), TimeSpan::year()),
                                 .networthByOwner = {{"shared", networth}},
                                 .relativeInflationIndex = index};
}

// `date` is the time the run reports as its last; the period only shares its year. With 31
// December 2030 the last time is that day, not the period's end.
PlanProjectionSnapshot snapshotAt(const DateTime& date, std::vector<EntityPtr> ending) {
  const Period period(DateTime::utc(date.year(), 1, 1), TimeSpan::year());
  return PlanProjectionSnapshot{
      .period = period, .projectedSnapshot = FinancialSnapshot{.date = date}, .endingEntities = std::move(ending)};
}

EntityPtr cashWorth(double value, double adjusted) {
  // The adjusted value is put in by a copy, so it need not follow from `value` through any index.
  return std::make_shared<const BasicEntity>(
      BasicEntity::cash("acct_cash", "Cash", value).copyWith({.inflationAdjustedValue = adjusted}));
}

EntityPtr debtOf(double balance, double adjusted) {
  // The balance is given as a positive number; the minus sign comes in when net worth is summed.
  return std::make_shared<const Debt>(DebtParams{.id = "card",
                                                 .name = "Card",
                                                 .value = balance,
                                                 .currentBalance = balance,
                                                 .originationDate = start,
                                                 .inflationAdjustedValue = adjusted});
}

TEST(PlanProjectionRunTest, WithoutRecordsTheTerminalValuesAnswer) {
  auto run = emptyRun();
  EXPECT_EQ(run.finalSnapshot(), nullptr);
  EXPECT_EQ(run.finalSummary(), nullptr);
  EXPECT_EQ(run.periodCount(), 3);
  EXPECT_DOUBLE_EQ(run.finalNetWorth(), 900);
  EXPECT_DOUBLE_EQ(run.finalNetWorthInflationAdjusted(), 800);
  EXPECT_FALSE(run.lastSnapshotTime());
  // The net worth of 900 is positive, so the missing time alone makes the run count as aborted.
  EXPECT_TRUE(run.abortedInTheMiddle());
  run.terminalSnapshotTime = end;
  EXPECT_EQ(run.lastSnapshotTime(), end);
  // Setting the time is enough: it equals the end date, and equal is not before.
  EXPECT_TRUE(run.isSuccessRun());
}

TEST(PlanProjectionRunTest, SuccessNeedsTheEndDateAndAPositiveNetWorth) {
  struct Case {
    DateTime last;
    double netWorth;
    bool aborted;
  };
  // One millisecond short of the end date already aborts, while a day past it does not. At the end
  // date itself, a net worth of exactly 0 fails just as -1 does.
  const Case cases[] = {
      {end.subtract(std::chrono::milliseconds(1)), 900, true},
      {end, 900, false},
      {end.add(std::chrono::hours(24)), 900, false},
      {end, 0, true},
      {end, -1, true},
  };
  for (const auto& c : cases) {
    auto run = emptyRun();
    run.terminalSnapshotTime = c.last;
    run.terminalNetWorth = c.netWorth;
    EXPECT_EQ(run.abortedInTheMiddle(), c.aborted) << c.last.toIso8601String() << " " << c.netWorth;
    EXPECT_EQ(run.isSuccessRun(), !c.aborted);
  }
}

TEST(PlanProjectionRunTest, SummariesAnswerWhenThereAreNoSnapshots) {
  auto run = emptyRun();
  run.summaries = {summaryEndingAt(2029, 100, 1.1), summaryEndingAt(2030, 500, 1.25)};
  // The terminal count of 3 is still set, but the two summaries take precedence.
  EXPECT_EQ(run.periodCount(), 2);
  EXPECT_EQ(run.finalSummary(), &run.summaries.back());
  // The 2030 period ends at the first instant of 2031, which is after the end date, so the run
  // succeeds below.
  EXPECT_EQ(run.lastSnapshotTime(), DateTime::utc(2031, 1, 1));
  EXPECT_DOUBLE_EQ(run.finalNetWorth(), 500);
  EXPECT_DOUBLE_EQ(run.finalNetWorthInflationAdjusted(), 400);
  EXPECT_TRUE(run.isSuccessRun());
  // An index of 0 cannot divide, so the plain net worth of 500 comes back unadjusted.
  run.summaries.back().relativeInflationIndex = 0;
  EXPECT_DOUBLE_EQ(run.finalNetWorthInflationAdjusted(), 500);
}

TEST(PlanProjectionRunTest, SnapshotsAnswerFirstAndCountDebtsNegatively) {
  auto run = emptyRun();
  // A net worth of 5 here would show up below if the summaries were read before the snapshots.
  run.summaries = {summaryEndingAt(2030, 5, 1.0)};
  run.snapshots = {snapshotAt(DateTime::utc(2029, 12, 31), {cashWorth(1000, 800)}),
                   snapshotAt(end, {cashWorth(1000, 800), debtOf(300, 240)})};
  EXPECT_EQ(run.periodCount(), 2);
  EXPECT_EQ(run.lastSnapshotTime(), end);
  // The holdings less the debt: 1000 - 300 = 700, and adjusted 800 - 240 = 560. Only the last
  // snapshot counts.
  EXPECT_DOUBLE_EQ(run.finalNetWorth(), 700);
  EXPECT_DOUBLE_EQ(run.finalNetWorthInflationAdjusted(), 560);
  EXPECT_TRUE(run.isSuccessRun());
  // The years come from the run's start and end dates, not from the snapshots' periods.
  EXPECT_EQ(run.toString(), "PlanProjectionRun(runId: plan_1767225600000, snapshots: 2, period: 2026-2030)");

  // A debt larger than the holdings makes the run fail at its end date.
  run.snapshots.back().endingEntities = {cashWorth(100, 100), debtOf(300, 240)};
  // 100 - 300 = -200. The last time still equals the end date, so the net worth alone turns the
  // result.
  EXPECT_DOUBLE_EQ(run.finalNetWorth(), -200);
  EXPECT_TRUE(run.abortedInTheMiddle());
}

TEST(PlanProjectionRunTest, WritesKeysInOrder) {
  auto run = emptyRun();
  auto json = run.toJson();
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  // Keys come back in the order they were written, so moving a line in toJson breaks this list.
  // The optional keys are missing because emptyRun leaves their fields unset.
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "runId", "baseSnapshot", "snapshots", "assumptionGenerators", "startDate", "endDate", "timeStep",
                      "runDate", "description", "parameters", "terminalPeriodCount", "terminalNetWorth",
                      "terminalNetWorthInflationAdjusted", "terminalRelativeInflationIndex", "status"}));
  EXPECT_EQ(
      json["baseSnapshot"].dump(),
      R"({"date":1767225600000,"cashAccountsCount":0,"investmentAccountsCount":0,"assetsCount":0,"debtsCount":0})");
  EXPECT_EQ(json["snapshots"], Json::array());
  EXPECT_EQ(json["timeStep"], 365);
  EXPECT_EQ(json["runDate"], 1767225600123);
  EXPECT_EQ(json["parameters"], nullptr);
  // Comparing the dumped text shows that a whole amount stays a floating-point number, which
  // comparing with 900 would not.
  EXPECT_EQ(json["terminalNetWorth"].dump(), "900.0");
  EXPECT_EQ(json["status"], "completed");

  // Filling the optional fields and writing again brings in the keys that were absent above.
  run.summaries = {summaryEndingAt(2030, 5, 1.0)};
  run.terminalSnapshotTime = end;
  run.status = PlanProjectionStatus::outOfFunds;
  run.stoppedAt = end;
  run.stopReason = "insufficient_funds";
  run.stopDetails = Json{{"category", "tax payment"}, {"requested", 120.5}};
  json = run.toJson();
  EXPECT_EQ(json["summaries"].size(), 1u);
  EXPECT_EQ(json["summaries"][0], run.summaries[0].toJson());
  EXPECT_EQ(json["terminalSnapshotTime"], end.millisecondsSinceEpoch());
  EXPECT_EQ(json["status"], "outOfFunds");
  EXPECT_EQ(json["stopReason"], "insufficient_funds");
  EXPECT_EQ(json["stopDetails"].dump(), R"({"category":"tax payment","requested":120.5})");
  EXPECT_EQ(textForm(PlanProjectionStatus::outOfFunds), "PlanProjectionStatus.outOfFunds");
}

TEST(PlanProjectionRunTest, WritesEachGeneratorWithItsClassNameAndStartValue) {
  auto run = emptyRun();
  // Covers the naming paths: stored generators named by family and kind, the bare random one with
  // its kind as type argument, and one named after its C++ class.
  run.assumptionGenerators = {
      std::make_shared<ConstantInflationGenerator>(0.03, start),
      std::make_shared<ConstantDividendReinvestFlagGenerator>(false),
      std::make_shared<RandomAnnualGrowthRateGenerator>(std::make_shared<SharedRandomSource>(),
                                                        AssumptionKind::inflation, 0.02, 0.0),
      std::make_shared<FixedSalaryGenerator>(),
  };
  const auto json = run.toJson()["assumptionGenerators"];
  EXPECT_EQ(
      json[0].dump(),
      R"({"generatorType":"ConstantInflationGenerator","assumptionType":"Inflation","name":"Inflation","annualRate":0.03})");
  // A flag kind carries "isReinvested" in place of "annualRate"; comparing the whole text also
  // proves the rate key is absent.
  EXPECT_EQ(json[1].dump(),
            R"({"generatorType":"ConstantDividendReinvestFlagGenerator",)"
            R"("assumptionType":"DividendReinvestFlag","name":"Dividend Reinvest Flag","isReinvested":false})");
  EXPECT_EQ(json[2]["generatorType"], "RandomAnnualGrowthRateGenerator<Inflation>");
  // The class sits in an unnamed namespace, so this also checks that such a qualifier is stripped.
  EXPECT_EQ(json[3]["generatorType"], "FixedSalaryGenerator");
  EXPECT_EQ(json[3]["assumptionType"], "SalaryRaiseRate");
}

TEST(PlanProjectionRunTest, WritingARandomGeneratorUsesTheRunsDrawAndDrawsNothing) {
  const auto random = std::make_shared<SharedRandomSource>();
  random->setSeed(7);
  const auto growth = std::make_shared<RandomCapitalGrowthRateGenerator>(random, 0.07, 0.15);
  // The run drew the start year's rate when it generated its first period.
  const double drawn = growth->generate(start, TimeSpan::year()).annualRate;
  auto run = emptyRun();
  run.assumptionGenerators = {growth};
  // A copy of the source's state before writing. It advances independently of the shared source,
  // so it keeps the number due next.
  RandomSource expected = random->random();
  const auto json = run.toJson()["assumptionGenerators"][0];
  EXPECT_EQ(json["generatorType"], "RandomCapitalGrowthRateGenerator");
  EXPECT_EQ(json["assumptionType"], "CapitalGrowthRate");
  EXPECT_EQ(json["annualRate"], drawn);
  // Had toJson drawn a number, the shared source would be a step ahead and the two would differ.
  EXPECT_EQ(random->random().nextDouble(), expected.nextDouble());
  random->reset();
}

}  // namespace
}  // namespace kestrova::engine
