/*
 * Pins down the aggregator's figures, the order of its maps and the exact JSON they produce. Small
 * builders make criterion and run results, which the tests pass through buildMetrics or straight
 * to sampleErrorFor and percentileKey. Comparing dumped JSON also fixes the order of keys and
 * which maps are left out when empty, so a change in counting order can fail a test even when
 * every number is right.
 */
#include "engine/simulation/simulation_aggregator.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace kestrova::engine {
namespace {

SimulationCriterionResult passed(const std::string& id) {
  return {.criterionId = id, .passed = true};
}

// Without details the result carries an empty object, so neither an error text nor a funding
// category is found in it.
SimulationCriterionResult failed(const std::string& id, const std::string& reason, Json details = Json::object()) {
  return {.criterionId = id, .passed = false, .reason = reason, .details = std::move(details)};
}

// The index is only a label here: the tests rely on the order of the runs in the vector.
SimulationRunResult runOf(int64_t index, bool success, std::optional<std::string> reason, double netWorth,
                          double adjusted, std::vector<SimulationCriterionResult> results = {}) {
  SimulationRunResult run;
  run.runIndex = index;
  run.success = success;
  run.terminationReason = std::move(reason);
  run.finalNetWorth = netWorth;
  run.finalNetWorthInflationAdjusted = adjusted;
  run.criterionResults = std::move(results);
  return run;
}

const SimulationAggregator aggregator;

// Covers both halves of the metrics at once: a run that passes every criterion and one that fails
// them all for lack of funds.
TEST(SimulationAggregatorTest, OneSuccessAndOneRunOutOfFunds) {
  // Both failed criteria carry these details, yet the expected category count is 1, because a run
  // counts its funding category once.
  const Json taxShortfall =
      Json{{"error", "Insufficient funds to cover tax payment."}, {"fundingFailureCategory", "taxPayment"}};
  const std::vector<SimulationRunResult> runs{
      runOf(0, true, "completed", 1000, 800, {passed("funds"), passed("floor")}),
      // Its own figures do not count: a run out of funds ends with nothing.
      runOf(1, false, "insufficient_funds", 300, 250,
            {failed("funds", "insufficient_funds", taxShortfall), failed("floor", "insufficient_funds", taxShortfall)}),
  };
  // The samples are 0 and 1000, so percentile 50 lies at position 0.5, which rounds up to index 1
  // and gives 1000. No execution error maps appear, since the failed run's reason is not
  // run_exception.
  EXPECT_EQ(aggregator.buildMetrics({0, 50, 100}, runs).toJson().dump(),
            R"({"totalRuns":2,"successCount":1,"failureCount":1,"successRate":0.5,"failureRate":0.5,)"
            R"("criterionPassCount":{"funds":1,"floor":1},"criterionFailCount":{"funds":1,"floor":1},)"
            R"("criterionPassRate":{"funds":0.5,"floor":0.5},"failureReasonCounts":{"funds":1,"floor":1},)"
            R"("fundingFailureCountsByCategory":{"taxPayment":1},)"
            R"("finalNetWorthPercentiles":{"0":0.0,"50":1000.0,"100":1000.0},)"
            R"("finalNetWorthInflationAdjustedPercentiles":{"0":0.0,"50":800.0,"100":800.0}})");
}

// With a single sample the position is 0 whatever the percentile, so each requested key shows the
// same figure.
TEST(SimulationAggregatorTest, OneRunGivesItsOwnFigureAtEveryPercentile) {
  // Failing only its minimum is not running out of funds: its figures count as they are.
  const std::vector<SimulationRunResult> runs{
      runOf(0, false, "final_net_worth_below_minimum", 400, 320, {failed("floor", "final_net_worth_below_minimum")})};
  const SimulationMetrics metrics = aggregator.buildMetrics({0, 12.5, 90.0}, runs);
  EXPECT_EQ(metrics.successRate, 0.0);
  EXPECT_EQ(metrics.failureRate, 1.0);
  EXPECT_EQ(metrics.toJson()["finalNetWorthPercentiles"].dump(), R"({"0":400.0,"12.5":400.0,"90":400.0})");
  EXPECT_EQ(metrics.toJson()["finalNetWorthInflationAdjustedPercentiles"].dump(),
            R"({"0":320.0,"12.5":320.0,"90":320.0})");
}

// The requested percentile keys must still appear, with 0.0, when there is nothing to rank, and
// the rates must be 0 rather than NaN.
TEST(SimulationAggregatorTest, NoRunGivesZeroesAndNoOptionalMaps) {
  EXPECT_EQ(aggregator.buildMetrics({50, 90}, {}).toJson().dump(),
            R"({"totalRuns":0,"successCount":0,"failureCount":0,"successRate":0.0,"failureRate":0.0,)"
            R"("criterionPassCount":{},"criterionFailCount":{},"criterionPassRate":{},"failureReasonCounts":{},)"
            R"("finalNetWorthPercentiles":{"50":0.0,"90":0.0},)"
            R"("finalNetWorthInflationAdjustedPercentiles":{"50":0.0,"90":0.0}})");
}

TEST(SimulationAggregatorTest, PercentilesTakeTheNearestRankWithHalvesRoundedUp) {
  // Sorted samples 10, 20, 30, 40: position p / 100 * 3.
  const std::vector<SimulationRunResult> runs{runOf(0, true, "completed", 40, 0), runOf(1, true, "completed", 10, 0),
                                              runOf(2, true, "completed", 30, 0), runOf(3, true, "completed", 20, 0)};
  // The positions are 0.375, 0.75, 1.5, 2.4999 and 3, which round to the indexes 0, 1, 2, 2 and 3.
  // Percentile 50 is the half that rounds up, and 83.33 falls just short of the next rank.
  const SimulationMetrics metrics = aggregator.buildMetrics({12.5, 25, 50, 83.33, 100}, runs);
  EXPECT_EQ(metrics.toJson()["finalNetWorthPercentiles"].dump(),
            R"({"12.5":10.0,"25":20.0,"50":30.0,"83.33":30.0,"100":40.0})");

  // A figure that is not a number sorts after every number.
  const std::vector<SimulationRunResult> broken{runOf(0, true, "completed", std::nan(""), 0),
                                                runOf(1, true, "completed", 20, 0), runOf(2, true, "completed", 10, 0)};
  // Sorted, the samples are 10, 20 and NaN: percentile 50 takes index 1 and percentile 100 takes
  // index 2.
  const SimulationMetrics withNan = aggregator.buildMetrics({50, 100}, broken);
  EXPECT_EQ(withNan.finalNetWorthPercentiles.at("50"), 20.0);
  // NaN is unequal even to itself, so an equality check could not confirm it.
  EXPECT_TRUE(std::isnan(withNan.finalNetWorthPercentiles.at("100")));
}

// Run 0 passes only b, and a passes first in run 1, so b precedes a although a comes first in both
// runs. Criterion c never passes and goes last with rate 0.
TEST(SimulationAggregatorTest, PassRatesListFirstPassesThenCriteriaThatNeverPassed) {
  const std::vector<SimulationRunResult> runs{
      runOf(0, false, "x", 0, 0, {failed("a", "x"), passed("b"), failed("c", "y")}),
      runOf(1, false, "y", 0, 0, {passed("a"), passed("b"), failed("c", "y")}),
  };
  const Json metrics = aggregator.buildMetrics({50}, runs).toJson();
  // Criterion a has one pass and one failure, hence 0.5; b passes twice and c fails twice.
  EXPECT_EQ(metrics["criterionPassRate"].dump(), R"({"b":1.0,"a":0.5,"c":0.0})");
  EXPECT_EQ(metrics["criterionPassCount"].dump(), R"({"b":2,"a":1})");
  // The failure counts follow the order of first failure instead, so here a leads.
  EXPECT_EQ(metrics["criterionFailCount"].dump(), R"({"a":1,"c":2})");
  EXPECT_EQ(metrics["failureReasonCounts"].dump(), R"({"a":1,"c":2})");
}

// Run 1 reaches the execution error count only through its second criterion: the first one's
// reason is empty and is passed over, just as its blank error text is passed over for the sample.
TEST(SimulationAggregatorTest, ExecutionErrorsKeepTheFirstSampleAndCountEveryRun) {
  // 299 ASCII characters and two of two bytes: 301 characters, so the cut falls inside the
  // multi-byte ones.
  const std::string longMessage = std::string(299, 'x') + "\u00e9\u00e9";
  const std::vector<SimulationRunResult> runs{
      // A success never counts, whatever its details say.
      runOf(0, true, "completed", 10, 10, {passed("funds"), passed("floor")}),
      // No termination reason: the first failed result's reason stands in for it.
      runOf(1, false, std::nullopt, 0, 0,
            {failed("funds", "", Json{{"error", "   "}}),
             failed("floor", "run_exception", Json{{"error", longMessage}})}),
      runOf(2, false, "run_exception", 0, 0, {failed("funds", "run_exception", Json{{"error", "Another failure"}})}),
  };
  const SimulationMetrics metrics = aggregator.buildMetrics({50}, runs);
  EXPECT_EQ(metrics.executionErrorCountsByReason.at("run_exception"), 2);
  // The sample holds 300 whole characters and then the ellipsis. Run 2 is counted, but its shorter
  // message does not replace the sample from run 1.
  EXPECT_EQ(metrics.executionErrorSamplesByReason.at("run_exception"), std::string(299, 'x') + "\u00e9\u2026");
  // None of the details names a funding category, so an execution error alone must not create an
  // entry.
  EXPECT_TRUE(metrics.fundingFailureCountsByCategory.empty());
}

TEST(SimulationAggregatorTest, SampleErrorIsTheFirstErrorTextThatIsNotBlank) {
  struct Case {
    const char* what;
    std::vector<SimulationCriterionResult> results;
    std::optional<std::string> sample;
  };
  // The last two cases sit on either side of the limit: 300 characters come back whole, and one
  // more brings the cut and the ellipsis.
  const Case cases[] = {
      {"no results", {}, std::nullopt},
      {"null and blank errors",
       {failed("a", "r", Json{{"error", nullptr}}), failed("b", "r", Json{{"error", " \n"}})},
       std::nullopt},
      {"a passed result counts too",
       {passed("a"), {.criterionId = "b", .passed = true, .details = {{"error", "late"}}}},
       "late"},
      {"exactly 300 characters", {failed("a", "r", Json{{"error", std::string(300, 'z')}})}, std::string(300, 'z')},
      {"301 characters",
       {failed("a", "r", Json{{"error", std::string(300, 'z') + "!"}})},
       std::string(300, 'z') + "\u2026"},
  };
  for (const auto& c : cases) {
    SimulationRunResult run;
    run.criterionResults = c.results;
    // The case's description is printed on failure, since the loop would otherwise not tell which
    // case it was.
    EXPECT_EQ(sampleErrorFor(run), c.sample) << c.what;
  }
}

TEST(SimulationAggregatorTest, PercentileKeysAreIntegersWhenWithinABillionthOfOne) {
  struct Case {
    double percentile;
    const char* key;
  };
  // 50.0000000001 and 49.9999999995 are off by 1e-10 and 5e-10, within the tolerance of 1e-9,
  // while 50.00001 is off by 1e-5 and keeps its decimals. The -0.0 case guards against a "-0" key.
  const Case cases[] = {{50, "50"},   {90.0, "90"},     {50.0000000001, "50"}, {49.9999999995, "50"}, {12.5, "12.5"},
                        {0.1, "0.1"}, {99.99, "99.99"}, {-0.0, "0"},           {50.00001, "50.00001"}};
  for (const auto& c : cases) EXPECT_EQ(percentileKey(c.percentile), c.key) << c.percentile;
}

}  // namespace
}  // namespace kestrova::engine
