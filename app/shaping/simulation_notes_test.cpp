/*
 * Checks the sentences, percentile picks and ranks that the simulation notes produce, mostly by
 * comparing whole strings, so a change of wording or rounding shows up here. Small builders make
 * simulated runs, a result that holds them and a one-period projection, and the tests pass these
 * straight to the functions under test. Each expected rank or year follows from the few numbers in
 * its own test. The empty, null and zero-run inputs sit beside the ordinary ones because they must
 * give no note, an empty map or the "not run" text.
 */
#include "app/shaping/simulation_notes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace kestrova::app {
namespace {

using engine::DateTime;
using engine::SimulationResult;
using engine::SimulationRunResult;
using Basis = engine::SimulationRunRankingBasis;

// A successful run with both of its ending values. `real` stays 0 unless given, so a test that
// works in today's money has to pass it.
SimulationRunResult finished(int64_t index, double nominal, double real = 0) {
  SimulationRunResult run;
  run.runIndex = index;
  run.success = true;
  run.finalNetWorth = nominal;
  run.finalNetWorthInflationAdjusted = real;
  return run;
}

SimulationResult resultOf(std::vector<SimulationRunResult> runs) {
  SimulationResult result{.scenario = engine::SimulationScenario(), .runDate = DateTime::utc(2026)};
  // The count is taken before the move below, which leaves `runs` without a dependable size.
  result.metrics.totalRuns = static_cast<int64_t>(runs.size());
  result.runResults = std::move(runs);
  return result;
}

// A projection whose only period holds the ending value under a single owner. The inflation index
// matters only to tests in today's money; the default of 1 leaves the value unchanged.
engine::PlanProjectionRun projectionEndingAt(double netWorth, double inflationIndex = 1) {
  engine::PlanProjectionRun run{.baseSnapshot = engine::FinancialSnapshot{.date = DateTime::utc(2026)},
                                .startDate = DateTime::utc(2026),
                                .endDate = DateTime::utc(2060),
                                .runDate = DateTime::utc(2026)};
  run.summaries.push_back({.period = engine::Period(DateTime::utc(2060), engine::TimeSpan::year()),
                           .networthByOwner = {{"shared", netWorth}},
                           .relativeInflationIndex = inflationIndex});
  return run;
}

TEST(SimulationNotesTest, TheBandNeedsTheQuartilesAndTheMedianIsSeparate) {
  const auto full = selectPercentileBand({10, 25, 50, 75, 90});
  EXPECT_TRUE(full.hasBand());
  EXPECT_EQ(full.lower, 25);
  EXPECT_EQ(full.upper, 75);
  const auto thin = selectPercentileBand({10, 50, 90});
  EXPECT_FALSE(thin.hasBand());
  EXPECT_EQ(thin.median, 50);
  EXPECT_EQ(thin.lower, std::nullopt);
}

TEST(SimulationNotesTest, TheDepletionNoticeNamesTheLowestPercentileAtItsFirstYearWithoutMoney) {
  PercentileValues values;
  for (int64_t year = 2045; year <= 2060; ++year) {
    // The 10th percentile reaches zero in 2049 and the 25th in 2055, while the 50th stays at
    // 20,000 throughout.
    values[year] = {{10, year >= 2049 ? 0.0 : 1'000.0}, {25, year >= 2055 ? 0.0 : 5'000.0}, {50, 20'000.0}};
  }
  std::vector<int64_t> years;
  for (const auto& [year, byPercentile] : values) years.push_back(year);

  // The percentiles arrive highest first, so the notice has to find the lowest depleted one by its
  // number and not by its position.
  EXPECT_EQ(percentileDepletionNotice({50, 25, 10}, values, years), "At least 10% of runs are depleted from 2049.");
  EXPECT_EQ(percentileDepletionNotice({50, 25}, values, years), "At least 25% of runs are depleted from 2055.");
  EXPECT_EQ(percentileDepletionNotice({50}, values, years), std::nullopt);
  // A value that is not a number counts as depleted, so one such year is enough to name the 50th
  // percentile.
  values[2050][50] = std::nan("");
  EXPECT_EQ(percentileDepletionNotice({50}, values, years), "At least 50% of runs are depleted from 2050.");
}

TEST(SimulationNotesTest, RanksAndOrdinals) {
  const std::vector<double> values{1, 2, 3, 4, 5};
  // Rank is the place of the last value not above the given one, over the count less one: 3 has
  // place 2 of 4, which gives 50.
  EXPECT_EQ(percentileRankOf(values, 3), 50);
  EXPECT_EQ(percentileRankOf(values, 0), 0);
  EXPECT_EQ(percentileRankOf(values, 9), 100);
  // A value between two entries takes the place of the lower one, so 3.5 ranks like 3 and is not
  // interpolated.
  EXPECT_EQ(percentileRankOf(values, 3.5), 50);
  EXPECT_EQ(percentileRankOf({}, 3), std::nullopt);
  // One value has no spread to divide by, so the answer is 100 at the value and 0 below it.
  EXPECT_EQ(percentileRankOf({7}, 7), 100);
  EXPECT_EQ(percentileRankOf({7}, 6), 0);

  // 11, 12 and 13 take "th" despite their last digit, while 21, 22 and 23 follow it again.
  const struct {
    int64_t rank;
    const char* text;
  } ordinals[] = {{1, "1st"},   {2, "2nd"},   {3, "3rd"},   {4, "4th"},   {11, "11th"},   {12, "12th"},
                  {13, "13th"}, {21, "21st"}, {22, "22nd"}, {23, "23rd"}, {100, "100th"}, {0, "0th"}};
  for (const auto& c : ordinals) EXPECT_EQ(ordinal(c.rank), c.text);
}

TEST(SimulationNotesTest, TheDeterministicEndingIsPlacedAmongTheRuns) {
  // Each adjusted final is 0.8 of the nominal one, so the two money modes compare against
  // different lists.
  const SimulationResult result =
      resultOf({finished(0, 100'000, 80'000), finished(1, 200'000, 160'000), finished(2, 300'000, 240'000),
                finished(3, 400'000, 320'000), finished(4, 500'000, 400'000)});
  const auto ending300K = projectionEndingAt(300'000);
  EXPECT_EQ(deterministicPercentileNote(MoneyDisplayMode::futureMoney, &ending300K, &result),
            "The Projection tab's $300K ending value sits at the 50th percentile of these 5 runs — 2 ended higher.");
  // In today's money: 330,000 / 1.1 = 300,000 against the adjusted finals; 240,000 lies below it.
  const auto inflated = projectionEndingAt(330'000, 1.1);
  EXPECT_EQ(deterministicPercentileNote(MoneyDisplayMode::todayMoney, &inflated, &result),
            "The Projection tab's $300K ending value sits at the 50th percentile of these 5 runs — 2 ended higher.");
  const auto top = projectionEndingAt(900'000);
  EXPECT_EQ(deterministicPercentileNote(MoneyDisplayMode::futureMoney, &top, &result),
            "The Projection tab's $900K ending value sits at the 100th percentile of these 5 runs — no run ended "
            "higher.");

  // The summary still says 300,000, but the out-of-funds status overrides it: the ending counts as
  // $0, below all five finals.
  auto ranOut = projectionEndingAt(300'000);
  ranOut.status = engine::PlanProjectionStatus::outOfFunds;
  EXPECT_EQ(deterministicPercentileNote(MoneyDisplayMode::futureMoney, &ranOut, &result),
            "The Projection tab's fixed-return path also runs out of money — a $0 ending value, at the 0th percentile "
            "of these 5 runs, 5 ended higher.");

  // Without a period there is no ending value to place, although the projection itself exists.
  const engine::PlanProjectionRun noPeriods{.baseSnapshot = engine::FinancialSnapshot{.date = DateTime::utc(2026)},
                                            .startDate = DateTime::utc(2026),
                                            .endDate = DateTime::utc(2060),
                                            .runDate = DateTime::utc(2026)};
  const SimulationResult noRuns = resultOf({});
  EXPECT_EQ(deterministicPercentileNote(MoneyDisplayMode::futureMoney, &noPeriods, &result), std::nullopt);
  EXPECT_EQ(deterministicPercentileNote(MoneyDisplayMode::futureMoney, &ending300K, &noRuns), std::nullopt);
  EXPECT_EQ(deterministicPercentileNote(MoneyDisplayMode::futureMoney, nullptr, &result), std::nullopt);
}

TEST(SimulationNotesTest, TheCrossReferenceSaysWhetherTheSimulationRan) {
  const std::string lead = "Simulation answers a different question: this plan across many market paths, not one.";
  EXPECT_EQ(simulationCrossReference(nullptr), lead + " It has not been run for this plan yet.");
  // A result with zero total runs reads the same as no result at all.
  SimulationResult result = resultOf({});
  EXPECT_EQ(simulationCrossReference(&result), lead + " It has not been run for this plan yet.");
  // Only the metrics change and the run list stays empty, so the sentence has to come from the
  // metrics. 0.8125 is 81.25%, an exact tie that must round up to 81.3%.
  result.metrics.totalRuns = 500;
  result.metrics.successRate = 0.8125;
  EXPECT_EQ(simulationCrossReference(&result), lead + " It put this plan at a 81.3% success rate across 500 runs.");
}

TEST(SimulationNotesTest, EachScenarioPercentileIsTheRunAtItsRankWorstFirst) {
  // The run that ran dry ends at 0, the lowest final of the five.
  SimulationRunResult dry = finished(1, 0);
  dry.success = false;
  dry.terminationReason = "insufficient_funds";
  dry.terminationEventTime = DateTime::utc(2040, 1, 1);
  // Sorted by nominal final, 0, 10, 20, 30 and 50 belong to runs 1, 2, 4, 3 and 0, so each
  // percentile lands on a different run. The adjusted finals are all 0 here and could not give
  // this order.
  const auto runs = mapPercentileRuns(
      resultOf({finished(0, 50), dry, finished(2, 10), finished(3, 30), finished(4, 20)}), Basis::nominal);

  std::map<int, int64_t> indices;
  for (const auto& [percentile, run] : runs) indices[percentile] = run.runIndex;
  EXPECT_EQ(indices, (std::map<int, int64_t>{{10, 1}, {25, 2}, {50, 4}, {75, 3}, {90, 0}}));

  EXPECT_TRUE(mapPercentileRuns(resultOf({}), Basis::nominal).empty());
  // A single run stands for all five percentiles.
  const auto single = mapPercentileRuns(resultOf({finished(7, 1)}), Basis::nominal);
  // This one must stop the test on failure, because at() below throws when the key is absent.
  ASSERT_EQ(single.size(), 5u);
  EXPECT_EQ(single.at(90).runIndex, 7);
  EXPECT_EQ(selectableScenarioPercentiles(), (std::vector<int>{90, 75, 50, 25, 10}));
}

}  // namespace
}  // namespace kestrova::app
