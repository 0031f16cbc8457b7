#pragma once

#include <cstdint>
#include <string>

#include "engine/base/json.h"
#include "engine/base/ordered_map.h"

namespace kestrova::engine {

// What a simulation's runs add up to. Every map keeps the order in which its keys first came.
struct SimulationMetrics {
  int64_t totalRuns = 0;
  int64_t successCount = 0;
  int64_t failureCount = 0;
  double successRate = 0;
  double failureRate = 0;
  OrderedMap<std::string, int64_t> criterionPassCount;
  OrderedMap<std::string, int64_t> criterionFailCount;
  OrderedMap<std::string, double> criterionPassRate;
  // The failures of each criterion, by criterion id.
  OrderedMap<std::string, int64_t> failureReasonCounts;
  OrderedMap<std::string, int64_t> fundingFailureCountsByCategory;
  OrderedMap<std::string, int64_t> executionErrorCountsByReason;
  OrderedMap<std::string, std::string> executionErrorSamplesByReason;
  // Keyed by the percentile's text ("50", "12.5").
  OrderedMap<std::string, double> finalNetWorthPercentiles;
  OrderedMap<std::string, double> finalNetWorthInflationAdjustedPercentiles;

  // The funding and execution-error maps only when not empty.
  Json toJson() const;
};

}  // namespace kestrova::engine
