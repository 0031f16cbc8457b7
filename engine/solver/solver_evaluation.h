#pragma once

#include <cstdint>
#include <string>

#include "engine/base/json.h"
#include "engine/base/ordered_map.h"
#include "engine/simulation/simulation_metrics.h"

namespace kestrova::engine {

// The measurements of one candidate that a constraint judges.
struct SolverEvaluation {
  double candidate = 0;
  int64_t runCount = 0;
  double successRate = 0;
  OrderedMap<std::string, double> finalNetWorthPercentiles;
  OrderedMap<std::string, double> finalNetWorthInflationAdjustedPercentiles;

  static SolverEvaluation fromMetrics(double candidate, const SimulationMetrics& metrics);
  // "candidate", "runCount", "successRate", then each percentile map when not empty.
  Json toJson() const;
};

}  // namespace kestrova::engine
