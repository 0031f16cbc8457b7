/*
 * Checks which runs count as out of funds and the order in which runs are ranked. Small builders
 * make runs that set only the fields the ranking looks at, and results are compared as lists of
 * run indices. The tests go from the classification, through one mixed list ranked on both bases,
 * to pairs that isolate a single tie-break and to the special floating-point values.
 */
#include "engine/simulation/simulation_run_ranking.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace kestrova::engine {
namespace {

// The times are left unset here; a run that is to be ranked by its failure time gets them from
// failedAt or ranOut.
SimulationRunResult runOf(int64_t index, bool success, std::optional<std::string> reason, double netWorth,
                          double adjusted) {
  SimulationRunResult run;
  run.runIndex = index;
  run.success = success;
  run.terminationReason = std::move(reason);
  run.finalNetWorth = netWorth;
  run.finalNetWorthInflationAdjusted = adjusted;
  return run;
}

// Every such run has the same figures, 900 and 800, so only the times and the index can order
// them. The figures are also higher than those of the completed runs in the same test, which shows
// that running out outweighs money.
SimulationRunResult failedAt(int64_t index, const std::string& reason, std::optional<DateTime> eventTime,
                             std::optional<DateTime> lastSnapshot, DateTime endedAt) {
  SimulationRunResult run = runOf(index, false, reason, 900, 800);
  run.terminationEventTime = eventTime;
  run.lastSnapshotDate = lastSnapshot;
  run.endedAt = endedAt;
  return run;
}

std::vector<int64_t> indicesOf(const std::vector<SimulationRunResult>& runs) {
  std::vector<int64_t> indices;
  for (const auto& run : runs) indices.push_back(run.runIndex);
  return indices;
}

// The reason alone is not enough: "insufficient_funds" counts on a failed run and not on a
// successful one. Failing the minimum or a criterion, or failing without a reason, does not count
// either.
TEST(SimulationRunRankingTest, OutOfFundsNeedsAFailedRunAndAShortfallReason) {
  struct Case {
    bool success;
    std::optional<std::string> reason;
    bool ranOut;
  };
  const Case cases[] = {
      {false, "insufficient_funds", true},
      {false, "run_exception", true},
      {false, "run_aborted_or_non_positive_final_net_worth", true},
      {true, "insufficient_funds", false},
      {false, "final_net_worth_below_minimum", false},
      {false, "criterion_failed", false},
      {false, std::nullopt, false},
  };
  for (const auto& c : cases) {
    const SimulationRunResult run = runOf(0, c.success, c.reason, 900, 800);
    EXPECT_EQ(simulationRunRanOutOfFunds(run), c.ranOut) << c.success << " " << c.reason.value_or("none");
    // The recorded figures are nonzero, so a zero here can only come from the out-of-funds rule.
    EXPECT_EQ(effectiveFinalNetWorth(run), c.ranOut ? 0.0 : 900.0);
    EXPECT_EQ(effectiveFinalNetWorthInflationAdjusted(run), c.ranOut ? 0.0 : 800.0);
  }
}

TEST(SimulationRunRankingTest, WorstOutcomeFirstWithTiesOnRunIndex) {
  const DateTime june2030 = DateTime::utc(2030, 6, 1);
  const std::vector<SimulationRunResult> runs{
      runOf(0, true, "completed", 500, 400),
      failedAt(1, "insufficient_funds", june2030, DateTime::utc(2029, 12, 31), DateTime::utc(2031, 1, 1)),
      // Its failure time is its last snapshot: earlier than run 1's event.
      failedAt(2, "run_exception", std::nullopt, DateTime::utc(2029, 12, 31), DateTime::utc(2031, 1, 1)),
      runOf(3, true, "completed", 600, 300),
      // Short of its minimum only: ranked by its figures among the runs that did not run out.
      runOf(4, false, "final_net_worth_below_minimum", 100, 80),
      // Only its end time, the same instant as run 1's event, read in local time.
      failedAt(5, "run_aborted_or_non_positive_final_net_worth", std::nullopt, std::nullopt, june2030.toLocal()),
      runOf(6, true, "completed", 500, 400),
  };
  // Runs 2, 1 and 5 ran out and lead. Run 2 failed in December 2029; runs 1 and 5 tie at the same
  // instant in June 2030, so their index decides. The rest go by nominal worth: 100 for run 4, 500
  // for runs 0 and 6, which tie on both figures and go by index, then 600 for run 3.
  EXPECT_EQ(indicesOf(rankSimulationRuns(runs, SimulationRunRankingBasis::nominal)),
            (std::vector<int64_t>{2, 1, 5, 4, 0, 6, 3}));
  // Only the second group changes with the basis. Run 3 has 300 in adjusted money, less than the
  // 400 of runs 0 and 6, so it moves ahead of them.
  EXPECT_EQ(indicesOf(rankSimulationRuns(runs, SimulationRunRankingBasis::inflationAdjusted)),
            (std::vector<int64_t>{2, 1, 5, 4, 3, 0, 6}));
  // Ranking must leave the caller's list as it was.
  EXPECT_EQ(indicesOf(runs), (std::vector<int64_t>{0, 1, 2, 3, 4, 5, 6}));
}

// Each pair differs only in what one tie-break looks at; the pair is ranked in both input orders.
TEST(SimulationRunRankingTest, EachTieBreakDecidesWhenTheEarlierOnesTie) {
  using Basis = SimulationRunRankingBasis;
  const DateTime year2030 = DateTime::utc(2030, 1, 1);
  const DateTime year2035 = DateTime::utc(2035, 1, 1);
  const DateTime year2040 = DateTime::utc(2040, 1, 1);
  // Unlike failedAt, this takes a net worth, used for both figures, so that a pair can set more
  // money against an earlier failure.
  const auto ranOut = [](int64_t index, std::optional<DateTime> eventTime, std::optional<DateTime> lastSnapshot,
                         DateTime endedAt, double netWorth) {
    SimulationRunResult run = runOf(index, false, "insufficient_funds", netWorth, netWorth);
    run.terminationEventTime = eventTime;
    run.lastSnapshotDate = lastSnapshot;
    run.endedAt = endedAt;
    return run;
  };
  struct Case {
    const char* name;
    Basis basis;
    SimulationRunResult first;
    SimulationRunResult second;
  };
  // `first` is the run expected to come first. Where a rule other than the index decides, most
  // rows give that run the higher index, so skipping the rule would turn the pair round. In the
  // event-time row the failure times are 2035 and 2040; looking at the last snapshot first would
  // compare 2035 with 2030 and reverse them.
  const Case cases[] = {
      {"nominal tie, lower inflation-adjusted first", Basis::nominal, runOf(1, true, "completed", 500, 400),
       runOf(0, true, "completed", 500, 410)},
      {"inflation-adjusted tie, lower nominal first", Basis::inflationAdjusted, runOf(1, true, "completed", 500, 400),
       runOf(0, true, "completed", 510, 400)},
      {"both figures tie, lower index first", Basis::nominal, runOf(0, true, "completed", 500, 400),
       runOf(1, true, "completed", 500, 400)},
      {"both figures tie on the other basis too", Basis::inflationAdjusted, runOf(0, true, "completed", 500, 400),
       runOf(1, true, "completed", 500, 400)},
      {"ran out: earlier end first despite more money", Basis::nominal,
       ranOut(1, year2035, std::nullopt, year2040, 1000), ranOut(0, year2040, std::nullopt, year2040, 900)},
      {"ran out at the same time: lower index first despite more money", Basis::nominal,
       ranOut(0, year2035, std::nullopt, year2040, 900), ranOut(1, year2035, std::nullopt, year2040, 100)},
      {"the event time outranks an earlier last snapshot", Basis::nominal,
       ranOut(1, std::nullopt, year2035, year2040, 900), ranOut(0, year2040, year2030, year2040, 900)},
      {"the last snapshot outranks an earlier end time", Basis::nominal,
       ranOut(1, std::nullopt, std::nullopt, year2035, 900), ranOut(0, std::nullopt, year2040, year2030, 900)},
      {"running out comes before a negative net worth", Basis::inflationAdjusted,
       ranOut(1, year2040, std::nullopt, year2040, 5000), runOf(0, true, "completed", -100, -100)},
      {"missing the minimum only is ranked by net worth", Basis::nominal, runOf(0, true, "completed", 100, 100),
       runOf(1, false, "final_net_worth_below_minimum", 150, 150)},
  };
  for (const Case& c : cases) {
    const std::vector<int64_t> expected{c.first.runIndex, c.second.runIndex};
    // Both input orders are tried because a comparison that wrongly reports a tie could still
    // leave one of them looking right.
    EXPECT_EQ(indicesOf(rankSimulationRuns({c.first, c.second}, c.basis)), expected) << c.name;
    EXPECT_EQ(indicesOf(rankSimulationRuns({c.second, c.first}, c.basis)), expected) << c.name;
  }
}

// The adjusted figures are all 0, so the nominal one decides unless it ties.
TEST(SimulationRunRankingTest, NegativeZeroComesBeforeZeroAndNotANumberLast) {
  const std::vector<SimulationRunResult> runs{
      runOf(0, true, "completed", std::nan(""), 0),
      runOf(1, true, "completed", 0.0, 0),
      runOf(2, true, "completed", -0.0, 0),
      runOf(3, true, "completed", -5, 0),
  };
  // With plain `<`, -0.0 and 0.0 would tie and run 1 would precede run 2 by index; the total order
  // puts -0.0 first. The indices run against the expected order throughout.
  EXPECT_EQ(indicesOf(rankSimulationRuns(runs, SimulationRunRankingBasis::nominal)),
            (std::vector<int64_t>{3, 2, 1, 0}));
  // NaN must tie with itself, although `==` would say otherwise, so that a run compares equal to
  // itself.
  EXPECT_EQ(compareSimulationRuns(runs[0], runs[0], SimulationRunRankingBasis::nominal), 0);
  EXPECT_LT(compareSimulationRuns(runs[2], runs[1], SimulationRunRankingBasis::nominal), 0);
  EXPECT_GT(compareSimulationRuns(runs[0], runs[3], SimulationRunRankingBasis::nominal), 0);
}

}  // namespace
}  // namespace kestrova::engine
