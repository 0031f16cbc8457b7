/*
 * Checks how a run result is read from a worker's JSON map and written back. An almost complete
 * map, built by one helper, serves the round trip and the test of in-process records, while small
 * hand-made maps cover defaults and malformed values. Reading is lenient for optional dates and
 * lists but strict for "endedAt", and writing is compared down to the order of the keys.
 */
#include "engine/simulation/simulation_run_result.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

// Builds a one-year period record with a single owner, "shared". The year and net worth are
// parameters so that a test can tell records apart after reading.
ProjectionPeriodSummary summaryOf(int64_t year, double networth) {
  return ProjectionPeriodSummary{.period = Period(DateTime::utc(year, 1, 1), TimeSpan::year()),
                                 .networthByOwner = {{"shared", networth}},
                                 .relativeInflationIndex = 1.25};
}

// A run map as a worker writes it, with every key and the diagnostics the result drops.
Json workerRunMap() {
  Json map = Json::parse(R"({
    "runIndex": 3, "seed": 3145756, "success": false,
    "endedAt": "2031-03-31T23:59:59.555123Z", "terminationEventTime": "2031-03-31T23:59:59.555123Z",
    "lastSnapshotDate": "2030-12-31T00:00:00.000Z", "terminationReason": "insufficient_funds",
    "elapsedMonths": 63, "snapshotCount": 5, "runParams": {"datasetMonths": 1200, "bootstrapVersion": 2},
    "finalNetWorth": 1250.5, "finalNetWorthInflationAdjusted": 1000.25, "totalRelativeInflationIndex": 1.25,
    "criterionResults": [{"criterionId": "funds", "passed": false, "reason": "insufficient_funds",
                          "details": {"error": "Insufficient funds", "requested": 90.5}},
                         {"criterionId": "floor", "passed": true}],
    "executionStats": {"processedEvents": 12}, "workerTimings": {"runnerInitMicros": 40},
    "snapshots": [{"year": 2030, "anything": [1, 2]}],
    "yearlyNetWorth": [{"year": 2030, "nominalNetWorth": 1250.5, "inflationAdjustedNetWorth": 1000.25}]
  })");
  // Added after parsing, so "summaries" becomes the map's last key, behind "yearlyNetWorth". The
  // round trip has to allow for that order.
  map["summaries"] = Json::array({summaryOf(2030, 1250.5).toJson()});
  return map;
}

TEST(SimulationRunResultTest, AnEmptyMapReadsAsTheDefaults) {
  const SimulationRunResult run = SimulationRunResult::fromJson(Json::object());
  EXPECT_EQ(run.runIndex, 0);
  EXPECT_FALSE(run.seed);
  EXPECT_FALSE(run.success);
  EXPECT_EQ(run.endedAt, DateTime::fromMicrosecondsSinceEpoch(0, false));
  EXPECT_FALSE(run.terminationEventTime);
  EXPECT_FALSE(run.terminationReason);
  EXPECT_EQ(run.finalNetWorth, 0.0);
  EXPECT_EQ(run.finalNetWorthInflationAdjusted, 0.0);
  // The index is a factor, so its neutral default is 1, unlike the zero amounts above.
  EXPECT_EQ(run.totalRelativeInflationIndex, 1.0);
  EXPECT_TRUE(run.criterionResults.empty());
  EXPECT_FALSE(run.snapshots);
  EXPECT_FALSE(run.summaries);
  EXPECT_FALSE(run.yearlyNetWorth);

  // Empty run parameters are left out, an empty criterion list is not.
  const Json written = run.toJson();
  EXPECT_FALSE(written.contains("runParams"));
  EXPECT_EQ(written["criterionResults"], Json::array());
  std::vector<std::string> keys;
  for (const auto& [key, value] : written.items()) keys.push_back(key);
  // Comparing an ordered list of keys checks two things at once: no absent optional field is
  // written, not even as null, and the remaining keys keep their order.
  EXPECT_EQ(keys, (std::vector<std::string>{"runIndex", "success", "endedAt", "finalNetWorth",
                                            "finalNetWorthInflationAdjusted", "totalRelativeInflationIndex",
                                            "criterionResults"}));
}

TEST(SimulationRunResultTest, OnlyEndedAtMustBeADate) {
  Json map = Json::object();
  map["terminationEventTime"] = "no date";
  map["lastSnapshotDate"] = "";
  const SimulationRunResult lenient = SimulationRunResult::fromJson(map);
  EXPECT_FALSE(lenient.terminationEventTime);
  EXPECT_FALSE(lenient.lastSnapshotDate);

  // The same kind of text that read as none above now throws. Text that is no date gives
  // FormatError, while the number below is already the wrong kind and gives TypeError.
  map["endedAt"] = "no date";
  EXPECT_THROW(SimulationRunResult::fromJson(map), FormatError);
  map["endedAt"] = 20310331;
  EXPECT_THROW(SimulationRunResult::fromJson(map), TypeError);
}

TEST(SimulationRunResultTest, ListsOfAnotherKindReadAsNoneAndOddElementsAsEmptyObjects) {
  const SimulationRunResult run = SimulationRunResult::fromJson(Json::parse(R"({
    "criterionResults": [7, null], "snapshots": {"a": 1}, "summaries": "none", "yearlyNetWorth": [[2030]],
    "runParams": [1]})"));
  // Both odd elements, 7 and null, keep their places as default results, so the length of the list
  // survives.
  ASSERT_EQ(run.criterionResults.size(), 2u);
  EXPECT_EQ(run.criterionResults[0].criterionId, "");
  EXPECT_FALSE(run.criterionResults[0].passed);
  EXPECT_FALSE(run.snapshots);
  EXPECT_FALSE(run.summaries);
  ASSERT_TRUE(run.yearlyNetWorth);
  // The outer value is a list, so the field is present. Its one element, [2030], is not an object
  // and reads as a default point; the year inside it is not picked up.
  EXPECT_EQ(*run.yearlyNetWorth, (std::vector<YearlyNetWorthPoint>{{}}));
  EXPECT_TRUE(run.runParams.empty());
}

TEST(SimulationRunResultTest, RoundTripsAWorkerMapWithoutItsDiagnostics) {
  const Json map = workerRunMap();
  const SimulationRunResult run = SimulationRunResult::fromJson(map);
  EXPECT_EQ(run.seed, 3145756);
  // The fraction .555123 is 555 milliseconds and 123 microseconds, so reading must keep the
  // microseconds.
  EXPECT_EQ(run.endedAt, DateTime::utc(2031, 3, 31, 23, 59, 59, 555, 123));
  ASSERT_EQ(run.criterionResults.size(), 2u);
  EXPECT_EQ(run.criterionResults[0].reason, "insufficient_funds");
  EXPECT_FALSE(run.criterionResults[1].reason);
  ASSERT_TRUE(run.summaries);
  EXPECT_EQ(run.summaries->at(0).networthByOwner.at("shared"), 1250.5);

  Json expected = map;
  expected.erase("executionStats");
  expected.erase("workerTimings");
  // Written in the document's key order: summaries before yearly points.
  const Json yearly = expected["yearlyNetWorth"];
  // Erased first because assigning to an existing key would leave it in its old place; adding it
  // again puts it after "summaries".
  expected.erase("yearlyNetWorth");
  expected["yearlyNetWorth"] = yearly;
  // Comparing the dumped text makes key order and number formatting count, not just equal values.
  EXPECT_EQ(run.toJson().dump(), expected.dump());
}

TEST(SimulationRunResultTest, SummaryRecordsOfAnInProcessBatchAreTakenUnchanged) {
  Json map = workerRunMap();
  // A decoy: if the map's own summaries were read, the result would hold one record for 1999
  // instead of the two passed in.
  map["summaries"] = Json::array({summaryOf(1999, 1.0).toJson()});
  const SimulationRunResult run = SimulationRunResult::fromJson(map, {summaryOf(2030, 1250.5), summaryOf(2031, 900)});
  ASSERT_TRUE(run.summaries);
  ASSERT_EQ(run.summaries->size(), 2u);
  EXPECT_EQ(run.summaries->at(1).period.start, DateTime::utc(2031, 1, 1));
  EXPECT_EQ(run.summaries->at(1).networthByOwner.at("shared"), 900);
  EXPECT_EQ(run.finalNetWorth, 1250.5);
}

}  // namespace
}  // namespace kestrova::engine
