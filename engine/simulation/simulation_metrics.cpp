/*
 * Writes the totals of a simulation as one JSON object with its keys in a fixed order. Plain
 * figures are written even when zero, and so are the criterion, failure-reason and percentile maps
 * when empty. The funding and execution-error maps appear only when they hold something, so a
 * reader must treat those keys as optional.
 */
#include "engine/simulation/simulation_metrics.h"

namespace kestrova::engine {

namespace {

template <typename V>
Json objectOf(const OrderedMap<std::string, V>& map) {
  Json json = Json::object();
  // Inserting in the map's own order keeps the first-seen order in the written object.
  for (const auto& [key, value] : map) json[key] = value;
  return json;
}

template <typename V>
void putWhenNotEmpty(Json& json, const char* key, const OrderedMap<std::string, V>& map) {
  // An empty map leaves no key at all, neither null nor {}.
  if (!map.empty()) json[key] = objectOf(map);
}

}  // namespace

Json SimulationMetrics::toJson() const {
  Json json = Json::object();
  json["totalRuns"] = totalRuns;
  json["successCount"] = successCount;
  json["failureCount"] = failureCount;
  json["successRate"] = successRate;
  json["failureRate"] = failureRate;
  json["criterionPassCount"] = objectOf(criterionPassCount);
  json["criterionFailCount"] = objectOf(criterionFailCount);
  json["criterionPassRate"] = objectOf(criterionPassRate);
  json["failureReasonCounts"] = objectOf(failureReasonCounts);
  putWhenNotEmpty(json, "fundingFailureCountsByCategory", fundingFailureCountsByCategory);
  putWhenNotEmpty(json, "executionErrorCountsByReason", executionErrorCountsByReason);
  putWhenNotEmpty(json, "executionErrorSamplesByReason", executionErrorSamplesByReason);
  json["finalNetWorthPercentiles"] = objectOf(finalNetWorthPercentiles);
  json["finalNetWorthInflationAdjustedPercentiles"] = objectOf(finalNetWorthInflationAdjustedPercentiles);
  return json;
}

}  // namespace kestrova::engine
