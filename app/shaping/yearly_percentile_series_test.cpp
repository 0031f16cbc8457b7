/*
 * Checks the reduction of run results to vectors and the percentiles computed from them. Some
 * tests feed hand-made vectors straight to computeYearlyPercentiles to fix the rank arithmetic;
 * others start from run results, so the rules for dry runs, their dates and left-out runs are
 * covered too. The expected numbers are small enough to sort by hand.
 */
#include "app/shaping/yearly_percentile_series.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrova::app {
namespace {

using engine::DateTime;
using engine::SimulationRunResult;
using engine::YearlyNetWorthPoint;

// The fixed end in 2060 is the last choice for a depletion date, so a test that sees it knows that
// neither an event nor a snapshot was used.
SimulationRunResult run(int64_t index, std::vector<YearlyNetWorthPoint> points, bool success = true,
                        std::optional<std::string> reason = std::nullopt) {
  SimulationRunResult result;
  result.runIndex = index;
  result.success = success;
  result.terminationReason = std::move(reason);
  result.endedAt = DateTime::utc(2060, 1, 1);
  result.yearlyNetWorth = std::move(points);
  return result;
}

// Real values are half the nominal ones, so a mix-up of the two would show in the results. The
// vector is never depleted.
RunYearlyVector vector(int64_t index, std::vector<int64_t> years, std::vector<double> values) {
  std::vector<double> real = values;
  for (double& value : real) value /= 2;
  return {std::move(years), std::move(values), std::move(real), false, std::nullopt, index};
}

TEST(YearlyPercentileSeriesTest, EachPercentileTakesTheSampleAtItsRoundedRankWithoutInterpolation) {
  // Five samples in 2030, sorted 0, 0, 10, 20, 40: ranks 0.4, 1.0, 2.0, 3.0 and 3.6 round to
  // 0, 1, 2, 3 and 4.
  const YearlyPercentilePayload payload{{vector(0, {2030}, {20}), vector(1, {2030}, {0}), vector(2, {2030}, {40}),
                                         vector(3, {2030}, {10}), vector(4, {2030}, {0})},
                                        yearlyPercentiles()};
  const YearlyPercentileSeries series = computeYearlyPercentiles(payload);

  EXPECT_EQ(series.years, std::vector<int64_t>{2030});
  EXPECT_EQ(series.percentiles, (std::vector<int>{10, 25, 50, 75, 90}));
  EXPECT_EQ(series.runCount, 5);
  // Percentile 75 has rank 0.75 * 4 = 3, the sample 20; percentile 90 has 3.6, rounded to 4, the
  // sample 40.
  EXPECT_EQ(series.nominalValues.at(2030), (std::map<int, double>{{10, 0}, {25, 0}, {50, 10}, {75, 20}, {90, 40}}));
  EXPECT_EQ(series.realValues.at(2030), (std::map<int, double>{{10, 0}, {25, 0}, {50, 5}, {75, 10}, {90, 20}}));
}

// The two short runs both stop after 2039, and only the reason for stopping decides whether they
// count in 2040.
TEST(YearlyPercentileSeriesTest, ARunThatRanDryCountsAsZeroAfterItsLastPointWhileOneThatEndedEarlierIsLeftOut) {
  SimulationRunResult dry = run(0, {{2038, 100, 90}, {2039, 50, 45}}, false, "insufficient_funds");
  dry.terminationEventTime = DateTime::utc(2040, 3, 1);
  const SimulationRunResult shortRun = run(1, {{2038, 300, 270}, {2039, 310, 280}});
  const SimulationRunResult longRun = run(2, {{2038, 200, 180}, {2039, 210, 190}, {2040, 220, 200}, {2041, 230, 210}});
  const auto vectors = buildYearlyRunVectors({dry, shortRun, longRun});
  ASSERT_EQ(vectors.size(), 3u);
  EXPECT_TRUE(vectors[0].depleted);
  EXPECT_EQ(vectors[0].depletionDate, DateTime::utc(2040, 3, 1));
  EXPECT_FALSE(vectors[1].depleted);

  const auto series = computeYearlyPercentiles({vectors, {10, 50, 90}});

  EXPECT_EQ(series.years, (std::vector<int64_t>{2038, 2039, 2040, 2041}));
  // 2039: 50, 210, 310; 2040 and 2041: the dry run's 0 and the long run only.
  EXPECT_EQ(series.nominalValues.at(2039), (std::map<int, double>{{10, 50}, {50, 210}, {90, 310}}));
  // Two samples give percentile 50 the rank 0.5, which rounds up to the long run's 220; had the
  // short run counted as 0 too, the median would be 0.
  EXPECT_EQ(series.nominalValues.at(2040), (std::map<int, double>{{10, 0}, {50, 220}, {90, 220}}));
  EXPECT_EQ(series.realValues.at(2041), (std::map<int, double>{{10, 0}, {50, 210}, {90, 210}}));
}

// The first run carries both an event and a snapshot, which shows that the event wins; the others
// drop one source at a time.
TEST(YearlyPercentileSeriesTest, ADepletedRunIsDatedByItsEventElseItsLastSnapshotElseItsEnd) {
  SimulationRunResult byEvent = run(0, {}, false, "run_exception");
  byEvent.terminationEventTime = DateTime::utc(2041, 1, 1);
  byEvent.lastSnapshotDate = DateTime::utc(2040, 12, 1);
  SimulationRunResult bySnapshot = run(1, {}, false, "run_aborted_or_non_positive_final_net_worth");
  bySnapshot.lastSnapshotDate = DateTime::utc(2040, 12, 1);
  const SimulationRunResult byEnd = run(2, {}, false, "insufficient_funds");
  // This run fails as well, but its reason isn't one of those that mean running dry.
  const SimulationRunResult missedFloor = run(3, {}, false, "min_final_net_worth");

  const auto vectors = buildYearlyRunVectors({byEvent, bySnapshot, byEnd, missedFloor});

  ASSERT_EQ(vectors.size(), 3u) << "a failed run that did not run dry and has no points is left out";
  EXPECT_EQ(vectors[0].depletionDate, DateTime::utc(2041, 1, 1));
  EXPECT_EQ(vectors[1].depletionDate, DateTime::utc(2040, 12, 1));
  EXPECT_EQ(vectors[2].depletionDate, DateTime::utc(2060, 1, 1));
}

TEST(YearlyPercentileSeriesTest, RunsWithoutYearlyPointsGiveNoPayloadAndNoYearsGiveAnEmptySeries) {
  EXPECT_EQ(yearlyPercentilePayload({run(0, {}), run(1, {})}), std::nullopt);
  // The run is kept as a vector because it ran dry, yet there is no year in which to count it.
  EXPECT_EQ(yearlyPercentilePayload({run(0, {}, false, "insufficient_funds")}), std::nullopt);
  const auto payload = yearlyPercentilePayload({run(0, {{2030, 1, 1}})});
  ASSERT_TRUE(payload);
  EXPECT_EQ(payload->percentiles, (std::vector<int>{10, 25, 50, 75, 90}));

  // No vectors means no years, so the series is empty although percentiles were asked for.
  const auto empty = computeYearlyPercentiles({{}, yearlyPercentiles()});
  EXPECT_TRUE(empty.isEmpty());
  EXPECT_EQ(empty.runCount, 0);

  // With a single sample each percentile has rank 0 and gives the same value.
  const auto single = computeYearlyPercentiles({{vector(7, {2031}, {42})}, yearlyPercentiles()});
  EXPECT_EQ(single.nominalValues.at(2031), (std::map<int, double>{{10, 42}, {25, 42}, {50, 42}, {75, 42}, {90, 42}}));
}

}  // namespace
}  // namespace kestrova::app
