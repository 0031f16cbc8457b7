/*
 * Pins the exact text of a serialized result, so that a renamed, reordered or added key fails
 * here. One hand-built result is dumped without a base seed, then its seed is set and that key
 * read back.
 */
#include "engine/simulation/simulation_result.h"

#include <gtest/gtest.h>

namespace kestrova::engine {
namespace {

TEST(SimulationResultTest, WritesItsPartsInOrderAndTheSeedOnlyWhenResolved) {
  SimulationRunResult run;
  run.runIndex = 4;
  run.success = true;
  run.endedAt = DateTime::utc(2040, 12, 31);
  SimulationScenario scenario;
  scenario.id = "hist";
  scenario.name = "History";
  scenario.factoryType = SimulationScenarioFactoryType::historicalBlockBootstrap;
  scenario.runCount = 1;
  // The metrics stay at their defaults, so the expected text has totalRuns 0 beside one run
  // result: toJson writes the metrics as they stand and does not count the runs.
  SimulationResult result{.resultId = "plan-1_hist_1767225600000",
                          .scenario = scenario,
                          .runDate = DateTime::utc(2026, 1, 1, 9, 30, 0, 5),
                          .runResults = {run}};
  EXPECT_EQ(result.toJson().dump(),
            R"({"resultId":"plan-1_hist_1767225600000",)"
            R"("scenario":{"id":"hist","name":"History","factoryType":"historicalBlockBootstrap","runCount":1},)"
            R"("runDate":"2026-01-01T09:30:00.005Z",)"
            R"("metrics":{"totalRuns":0,"successCount":0,"failureCount":0,"successRate":0.0,"failureRate":0.0,)"
            R"("criterionPassCount":{},"criterionFailCount":{},"criterionPassRate":{},"failureReasonCounts":{},)"
            R"("finalNetWorthPercentiles":{},"finalNetWorthInflationAdjustedPercentiles":{}},)"
            R"("runResults":[{"runIndex":4,"success":true,"endedAt":"2040-12-31T00:00:00.000Z","finalNetWorth":0.0,)"
            R"("finalNetWorthInflationAdjusted":0.0,"totalRelativeInflationIndex":1.0,"criterionResults":[]}]})");

  // The largest int64_t: a trip through double would round it to 9223372036854775808, so the exact
  // digits show that the seed stays an integer.
  result.resolvedBaseSeed = 9'223'372'036'854'775'807;
  EXPECT_EQ(result.toJson()["resolvedBaseSeed"].dump(), "9223372036854775807");
}

}  // namespace
}  // namespace kestrova::engine
