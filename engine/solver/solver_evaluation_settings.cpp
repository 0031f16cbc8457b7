/*
 * Writes the measuring settings of a solve as one JSON object with its keys in a fixed order.
 */
#include "engine/solver/solver_evaluation_settings.h"

namespace kestrova::engine {

Json SolverEvaluationSettings::toJson() const {
  Json json = Json::object();
  json["simulator"] = jsonName(simulator);
  if (!simulatorParams.empty()) json["simulatorParams"] = simulatorParams;
  // Only a run count that was set is written; the default that stochasticRunCount falls back on
  // does not appear.
  if (runCount) json["runCount"] = *runCount;
  Json criteriaJson = Json::array();
  for (const auto& criterion : criteria) criteriaJson.push_back(criterion.toJson());
  json["criteria"] = std::move(criteriaJson);
  json["percentiles"] = percentiles;
  json["precision"] = precision.toJson();
  json["parallelism"] = parallelism;
  json["measureAchievedSuccessRate"] = measureAchievedSuccessRate;
  json["enablePerPathPruning"] = enablePerPathPruning;
  return json;
}

}  // namespace kestrova::engine
