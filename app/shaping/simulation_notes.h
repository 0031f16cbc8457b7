#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/shaping/money_display_mode.h"
#include "app/shaping/yearly_percentile_series.h"
#include "engine/results/plan_projection_run.h"
#include "engine/simulation/simulation_result.h"
#include "engine/simulation/simulation_run_ranking_basis.h"

namespace kestrova::app {

// The percentiles of the percentile chart's band and its median line; each none when the
// series does not have it.
struct PercentileBandSelection {
  std::optional<int> lower;
  std::optional<int> upper;
  std::optional<int> median;

  bool hasBand() const { return lower.has_value() && upper.has_value(); }
};

// 25 to 75 around 50.
PercentileBandSelection selectPercentileBand(const std::vector<int>& percentiles);

// "At least 10% of runs are depleted from 2049." for the lowest percentile that reaches zero,
// at its first such year; none when every value stays above zero.
std::optional<std::string> percentileDepletionNotice(const std::vector<int>& percentiles,
                                                     const PercentileValues& valuesByYear,
                                                     const std::vector<int64_t>& years);

// The percentiles a scenario card offers, highest first.
std::vector<int> selectableScenarioPercentiles();

// The run that stands for each of the percentiles 10, 25, 50, 75 and 90, worst runs first.
std::map<int, engine::SimulationRunResult> mapPercentileRuns(const engine::SimulationResult& result,
                                                             engine::SimulationRunRankingBasis basis);

// What the simulation said about the plan, for the results panel.
std::string simulationCrossReference(const engine::SimulationResult* result);

// Where `value` ranks among ascending `values`, 0 to 100; none without values.
std::optional<int64_t> percentileRankOf(const std::vector<double>& values, double value);
// "1st", "2nd", "3rd", "11th", "21st", "100th".
std::string ordinal(int64_t rank);

// Where the deterministic projection's ending value falls among the simulated runs; none
// unless both exist, the simulation has runs and the projection has periods.
std::optional<std::string> deterministicPercentileNote(MoneyDisplayMode mode,
                                                       const engine::PlanProjectionRun* projection,
                                                       const engine::SimulationResult* result);

}  // namespace kestrova::app
