/*
 * Checks that an evaluation takes over the right figures from simulation metrics and writes them
 * as JSON, with and without percentiles.
 */
#include "engine/solver/solver_evaluation.h"

#include <gtest/gtest.h>

namespace kestrova::engine {
namespace {

// The figures agree with each other (460 of 500 runs is 0.92), and the two percentile maps differ
// at every key, so that mixing them up would be noticed.
SimulationMetrics metricsOfFiveHundredRuns() {
  SimulationMetrics metrics;
  metrics.totalRuns = 500;
  metrics.successCount = 460;
  metrics.failureCount = 40;
  metrics.successRate = 0.92;
  metrics.failureRate = 0.08;
  metrics.finalNetWorthPercentiles = {{"10", 1500.0}, {"50", 250000.5}, {"90", 900000.0}};
  metrics.finalNetWorthInflationAdjustedPercentiles = {{"10", 800.0}, {"50", 120000.0}, {"90", 400000.0}};
  return metrics;
}

TEST(SolverEvaluationTest, TakesRunsRateAndPercentilesFromTheMetrics) {
  const SolverEvaluation evaluation = SolverEvaluation::fromMetrics(3250.0, metricsOfFiveHundredRuns());
  EXPECT_EQ(evaluation.candidate, 3250.0);
  EXPECT_EQ(evaluation.runCount, 500);
  EXPECT_EQ(evaluation.successRate, 0.92);
  // The keys are compared as a list, which also checks that the map keeps its insertion order and
  // does not drop a percentile.
  EXPECT_EQ(evaluation.finalNetWorthPercentiles.keys(), (std::vector<std::string>{"10", "50", "90"}));
  EXPECT_EQ(evaluation.finalNetWorthPercentiles.at("50"), 250000.5);
  EXPECT_EQ(evaluation.finalNetWorthInflationAdjustedPercentiles.at("90"), 400000.0);
}

TEST(SolverEvaluationTest, WritesPercentileMapsInTheirOrder) {
  const SolverEvaluation evaluation = SolverEvaluation::fromMetrics(3250.0, metricsOfFiveHundredRuns());
  EXPECT_EQ(evaluation.toJson().dump(),
            R"({"candidate":3250.0,"runCount":500,"successRate":0.92,)"
            R"("finalNetWorthPercentiles":{"10":1500.0,"50":250000.5,"90":900000.0},)"
            R"("finalNetWorthInflationAdjustedPercentiles":{"10":800.0,"50":120000.0,"90":400000.0}})");
}

TEST(SolverEvaluationTest, LeavesOutEmptyPercentileMaps) {
  // The percentile maps are left unfilled. The expected text has no key for them at all, neither
  // {} nor null.
  SimulationMetrics metrics;
  metrics.totalRuns = 1;
  metrics.successRate = 1.0;
  EXPECT_EQ(SolverEvaluation::fromMetrics(24300.0, metrics).toJson().dump(),
            R"({"candidate":24300.0,"runCount":1,"successRate":1.0})");
}

}  // namespace
}  // namespace kestrova::engine
