/*
 * Checks the run statistics on their own, without playing a plan. The tests cover the rounding to
 * milliseconds, the gate that diagnostics put on the timers, the summing per timer, and the wiring
 * of keys and getters to fields. The wiring test repeats the key order by hand instead of reading
 * it from the code under test, so a new counter or timer has to be added to its lists as well.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/runner/loop/plan_execution_stats.h"

namespace kestrova::engine {
namespace {

// Calls the static rounding function directly, so no stats object or diagnostics flag is involved.
TEST(PlanExecutionStatsTest, MicrosecondsRoundToNearestMillisecondHalvesAwayFromZero) {
  struct Case {
    int64_t micros;
    int64_t millis;
  };
  // The pairs 499 and 500, and 1499 and 1500, sit on either side of a half. 2500 giving 3 rules
  // out rounding halves to even, which would give 2. The two limits leave remainders of 807 and
  // -808, so both move one step away from zero; adding 500 before dividing would overflow there.
  const Case cases[] = {{0, 0},
                        {499, 0},
                        {500, 1},
                        {1499, 1},
                        {1500, 2},
                        {2500, 3},
                        {-1499, -1},
                        {-1500, -2},
                        {-2500, -3},
                        {std::numeric_limits<int64_t>::max(), 9223372036854776},
                        {std::numeric_limits<int64_t>::min(), -9223372036854776}};
  for (const auto& c : cases) {
    EXPECT_EQ(PlanExecutionStats::microsToRoundedMs(c.micros), c.millis) << c.micros;
  }
}

// Counters are plain fields that the test sets directly, while times go through addMicros, which
// is where the flag is tested.
TEST(PlanExecutionStatsTest, TimersStayAtZeroWithDiagnosticsOffWhileCountersAreKept) {
  PlanExecutionStats stats;
  stats.processedEvents = 5;
  stats.terminationCount = 1;
  // Both times would round to a nonzero number of milliseconds, 3 and 2, so a zero in the JSON
  // shows that they were dropped and not merely rounded down.
  stats.addMicros(&PlanExecutionTimers::tax, 2500);
  stats.addMicros(&PlanExecutionTimers::termination, 1500);

  const Json json = stats.toJson();
  EXPECT_EQ(json["processedEvents"], 5);
  EXPECT_EQ(json["terminationCount"], 1);
  int millisecondKeys = 0;
  for (const auto& [key, value] : json.items()) {
    // Picks out the timers by their suffix, which no counter key has; the match is case-sensitive.
    if (key.size() > 2 && key.ends_with("Ms")) {
      ++millisecondKeys;
      EXPECT_EQ(value, 0) << key;
    }
  }
  // Without this count the loop above would also pass if no timer key had been written at all.
  EXPECT_EQ(millisecondKeys, 14);
}

// Times given to the same timer add up, and a timer that was given none stays at zero.
TEST(PlanExecutionStatsTest, DiagnosticsOnSumTimesPerTimer) {
  PlanExecutionStats stats{.enableExecutionDiagnostics = true};
  stats.addMicros(&PlanExecutionTimers::tax, 1000);
  stats.addMicros(&PlanExecutionTimers::tax, 1500);
  // One microsecond short of the half, so it must read as 1 ms, while the 2500 summed for tax lies
  // exactly on a half and must read as 3.
  stats.addMicros(&PlanExecutionTimers::taxFunding, 1499);

  EXPECT_EQ(stats.micros.tax, 2500);
  EXPECT_EQ(stats.taxMs(), 3);
  EXPECT_EQ(stats.taxFundingMs(), 1);
  // Shows that time added to tax and taxFunding does not spill over into a neighbouring timer.
  EXPECT_EQ(stats.taxInputMs(), 0);
  EXPECT_EQ(stats.toJson()["taxMs"], 3);
  EXPECT_EQ(stats.toJson()["taxFundingMs"], 1);
}

// Each field gets its own value so a key wired to the wrong field shows up.
TEST(PlanExecutionStatsTest, JsonWritesEveryKeyInOrderWithItsOwnValue) {
  // Diagnostics have to be on, or addMicros would drop the times and every timer would read 0.
  PlanExecutionStats stats{.enableExecutionDiagnostics = true};
  // Stands in the order of the expected keys below, because the values are handed out by position:
  // the counters get 1 to 17.
  int64_t* counters[] = {&stats.processedEvents,
                         &stats.batchedEventsReduced,
                         &stats.checkpointEvents,
                         &stats.derivedEntities,
                         &stats.taxRecords,
                         &stats.autoInvestmentEvents,
                         &stats.incomeEvents,
                         &stats.expenseEvents,
                         &stats.entityCheckpointEvents,
                         &stats.taxEvents,
                         &stats.inflationEvents,
                         &stats.snapshotEvents,
                         &stats.rothConversionEvents,
                         &stats.rmdEvents,
                         &stats.householdTransitionEvents,
                         &stats.resetAccountBalancesEvents,
                         &stats.terminationCount};
  // Runs on from the counters into the timers, so no value occurs twice across the two groups.
  int64_t next = 1;
  for (int64_t* counter : counters) *counter = next++;
  // Same order as the timer keys below, which puts resetAccountBalances before termination
  // although the struct declares them the other way round.
  int64_t PlanExecutionTimers::*timers[] = {&PlanExecutionTimers::autoInvestment,
                                            &PlanExecutionTimers::rothConversion,
                                            &PlanExecutionTimers::income,
                                            &PlanExecutionTimers::expense,
                                            &PlanExecutionTimers::checkpoint,
                                            &PlanExecutionTimers::tax,
                                            &PlanExecutionTimers::taxInput,
                                            &PlanExecutionTimers::taxCalculation,
                                            &PlanExecutionTimers::taxFunding,
                                            &PlanExecutionTimers::taxSummary,
                                            &PlanExecutionTimers::inflation,
                                            &PlanExecutionTimers::snapshot,
                                            &PlanExecutionTimers::resetAccountBalances,
                                            &PlanExecutionTimers::termination};
  // Whole thousands of microseconds come back as exact milliseconds, 18 to 31, so rounding cannot
  // hide a mix-up between two timers.
  for (auto timer : timers) stats.addMicros(timer, (next++) * 1000);

  const std::vector<std::string> expectedKeys = {"processedEvents",
                                                 "batchedEventsReduced",
                                                 "checkpointEvents",
                                                 "derivedEntities",
                                                 "taxRecords",
                                                 "autoInvestmentEvents",
                                                 "incomeEvents",
                                                 "expenseEvents",
                                                 "entityCheckpointEvents",
                                                 "taxEvents",
                                                 "inflationEvents",
                                                 "snapshotEvents",
                                                 "rothConversionEvents",
                                                 "rmdEvents",
                                                 "householdTransitionEvents",
                                                 "resetAccountBalancesEvents",
                                                 "terminationCount",
                                                 "autoInvestmentMs",
                                                 "rothConversionMs",
                                                 "incomeMs",
                                                 "expenseMs",
                                                 "checkpointMs",
                                                 "taxMs",
                                                 "taxInputMs",
                                                 "taxCalculationMs",
                                                 "taxFundingMs",
                                                 "taxSummaryMs",
                                                 "inflationMs",
                                                 "snapshotMs",
                                                 "resetAccountBalancesMs",
                                                 "terminationMs"};
  const Json json = stats.toJson();
  // Has to stop the test on a mismatch, since the loop below steps through `expectedKeys` without
  // checking for its end.
  ASSERT_EQ(json.size(), expectedKeys.size());
  int64_t expectedValue = 1;
  auto key = expectedKeys.begin();
  // Relies on the JSON object giving its members back in the order they were inserted, so this
  // compares the order as well as the names and values.
  for (const auto& [writtenKey, value] : json.items()) {
    EXPECT_EQ(writtenKey, *key++);
    EXPECT_EQ(value, expectedValue++) << writtenKey;
  }
  // The getters do not use the key table, so they need their own check; they are listed in the
  // order in which the timers were filled.
  const int64_t getters[] = {stats.autoInvestmentMs(),
                             stats.rothConversionMs(),
                             stats.incomeMs(),
                             stats.expenseMs(),
                             stats.checkpointMs(),
                             stats.taxMs(),
                             stats.taxInputMs(),
                             stats.taxCalculationMs(),
                             stats.taxFundingMs(),
                             stats.taxSummaryMs(),
                             stats.inflationMs(),
                             stats.snapshotMs(),
                             stats.resetAccountBalancesMs(),
                             stats.terminationMs()};
  // The first timer's value, as the 17 counters took 1 to 17; the last getter, terminationMs, must
  // then return 31.
  int64_t expectedMs = 18;
  for (int64_t millis : getters) EXPECT_EQ(millis, expectedMs++);
}

}  // namespace
}  // namespace kestrova::engine
