/*
 * Serializes a finished simulation by nesting the JSON of its parts in a fixed key order; without
 * a resolved seed the key is left out, not written as null.
 */
#include "engine/simulation/simulation_result.h"

namespace kestrova::engine {

Json SimulationResult::toJson() const {
  Json json = Json::object();
  json["resultId"] = resultId;
  json["scenario"] = scenario.toJson();
  json["runDate"] = runDate.toIso8601String();
  json["metrics"] = metrics.toJson();
  Json runs = Json::array();
  for (const auto& run : runResults) runs.push_back(run.toJson());
  json["runResults"] = std::move(runs);
  if (resolvedBaseSeed) json["resolvedBaseSeed"] = *resolvedBaseSeed;
  return json;
}

}  // namespace kestrova::engine
