#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/simulation/simulation_metrics.h"
#include "engine/simulation/simulation_run_result.h"

namespace kestrova::engine {

// Adds a simulation's run results up into its metrics. Holds no state.
class SimulationAggregator {
 public:
  // Rates, per-criterion counts, failure counts and, for each requested percentile in order,
  // the final net worth of the run at that rank (nearest rank, no interpolation). Never fails
  // on a run; a NaN percentile, which no valid request holds, throws UnsupportedError.
  SimulationMetrics buildMetrics(const std::vector<double>& percentiles,
                                 const std::vector<SimulationRunResult>& runs) const;
};

// The text that keys a percentile's figure: the integer when `percentile` lies within 1e-9 of
// one ("50"), else the shortest text that reads back as it ("12.5").
std::string percentileKey(double percentile);

// The first "error" text of the run's criterion details that is not blank, cut to 300
// characters and an ellipsis; none when there is no such text.
std::optional<std::string> sampleErrorFor(const SimulationRunResult& run);

}  // namespace kestrova::engine
