#pragma once

#include <vector>

#include "engine/simulation/simulation_run_ranking_basis.h"
#include "engine/simulation/simulation_run_result.h"

namespace kestrova::engine {

// True for a failed run that ended short of money or on an error; a run that failed only its
// minimum final net worth has not run out of funds.
bool simulationRunRanOutOfFunds(const SimulationRunResult& run);

// The run's final net worth, 0 for a run that ran out of funds.
double effectiveFinalNetWorth(const SimulationRunResult& run);
double effectiveFinalNetWorthInflationAdjusted(const SimulationRunResult& run);

// Worst outcome first: runs that ran out of funds, the earliest failure first; then the lowest
// final net worth on `basis`, then on the other basis; finally the lower run index. Negative,
// zero or positive as `a` comes before, with or after `b`.
int compareSimulationRuns(const SimulationRunResult& a, const SimulationRunResult& b, SimulationRunRankingBasis basis);

// The runs in the order of compareSimulationRuns.
std::vector<SimulationRunResult> rankSimulationRuns(std::vector<SimulationRunResult> runs,
                                                    SimulationRunRankingBasis basis);

}  // namespace kestrova::engine
