/*
 * Orders simulation runs from worst to best and decides which of them count as out of funds. That
 * decision splits the runs into two groups: those out of funds are ordered by failure time, the
 * others by net worth, and both fall back on the run index. The same decision sets the effective
 * net worths to zero, but the comparison itself uses the recorded figures.
 */
#include "engine/simulation/simulation_run_ranking.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "engine/simulation/double_total_order.h"

namespace kestrova::engine {

namespace {

// Must match the recorded termination reasons exactly. A failed run with a reason not listed here
// is ranked by its net worth.
constexpr std::array<std::string_view, 3> outOfFundsReasons{"insufficient_funds", "run_exception",
                                                            "run_aborted_or_non_positive_final_net_worth"};

// The first time present wins, even when a later choice is earlier. The reference points into
// `run` and must not outlive it.
const DateTime& failureTime(const SimulationRunResult& run) {
  if (run.terminationEventTime) return *run.terminationEventTime;
  if (run.lastSnapshotDate) return *run.lastSnapshotDate;
  return run.endedAt;
}

double netWorthOn(const SimulationRunResult& run, SimulationRunRankingBasis basis) {
  return basis == SimulationRunRankingBasis::nominal ? run.finalNetWorth : run.finalNetWorthInflationAdjusted;
}

SimulationRunRankingBasis otherBasis(SimulationRunRankingBasis basis) {
  return basis == SimulationRunRankingBasis::nominal ? SimulationRunRankingBasis::inflationAdjusted
                                                     : SimulationRunRankingBasis::nominal;
}

}  // namespace

// Success outweighs the reason: a successful run marked "insufficient_funds" has not run out, nor
// has a failed run without a reason.
bool simulationRunRanOutOfFunds(const SimulationRunResult& run) {
  return !run.success && run.terminationReason &&
         std::find(outOfFundsReasons.begin(), outOfFundsReasons.end(), *run.terminationReason) !=
             outOfFundsReasons.end();
}

double effectiveFinalNetWorth(const SimulationRunResult& run) {
  return simulationRunRanOutOfFunds(run) ? 0.0 : run.finalNetWorth;
}

double effectiveFinalNetWorthInflationAdjusted(const SimulationRunResult& run) {
  return simulationRunRanOutOfFunds(run) ? 0.0 : run.finalNetWorthInflationAdjusted;
}

int compareSimulationRuns(const SimulationRunResult& a, const SimulationRunResult& b, SimulationRunRankingBasis basis) {
  const bool aRanOut = simulationRunRanOutOfFunds(a);
  const bool bRanOut = simulationRunRanOutOfFunds(b);
  // From here on both runs are in the same group, so testing `a` alone is enough.
  if (aRanOut != bRanOut) return aRanOut ? -1 : 1;
  if (aRanOut) {
    if (const int byTime = failureTime(a).compareTo(failureTime(b)); byTime != 0) return byTime;
  } else {
    // A total order rather than `<`, because NaN compares false with everything and would break
    // the consistent ordering std::sort requires.
    if (const int byBasis = compareTotalOrder(netWorthOn(a, basis), netWorthOn(b, basis)); byBasis != 0) {
      return byBasis;
    }
    const SimulationRunRankingBasis other = otherBasis(basis);
    if (const int byOther = compareTotalOrder(netWorthOn(a, other), netWorthOn(b, other)); byOther != 0) {
      return byOther;
    }
  }
  // Compared rather than subtracted, since a difference of 64-bit indices may not fit the int
  // returned.
  return a.runIndex < b.runIndex ? -1 : (a.runIndex > b.runIndex ? 1 : 0);
}

// Sorts its own copy of the list, so a caller that passes an lvalue keeps its order.
std::vector<SimulationRunResult> rankSimulationRuns(std::vector<SimulationRunResult> runs,
                                                    SimulationRunRankingBasis basis) {
  std::sort(runs.begin(), runs.end(), [basis](const SimulationRunResult& a, const SimulationRunResult& b) {
    return compareSimulationRuns(a, b, basis) < 0;
  });
  return runs;
}

}  // namespace kestrova::engine
