#include "engine/solver/solver_evaluation.h"

namespace kestrova::engine {

namespace {

void putWhenNotEmpty(Json& json, const char* key, const OrderedMap<std::string, double>& map) {
  if (map.empty()) return;
  Json object = Json::object();
  for (const auto& [name, value] : map) object[name] = value;
  json[key] = std::move(object);
}

}  // namespace

SolverEvaluation SolverEvaluation::fromMetrics(double candidate, const SimulationMetrics& metrics) {
  return {candidate, metrics.totalRuns, metrics.successRate, metrics.finalNetWorthPercentiles,
          metrics.finalNetWorthInflationAdjustedPercentiles};
}

Json SolverEvaluation::toJson() const {
  Json json = Json::object();
  json["candidate"] = candidate;
  json["runCount"] = runCount;
  json["successRate"] = successRate;
  putWhenNotEmpty(json, "finalNetWorthPercentiles", finalNetWorthPercentiles);
  putWhenNotEmpty(json, "finalNetWorthInflationAdjustedPercentiles", finalNetWorthInflationAdjustedPercentiles);
  return json;
}

}  // namespace kestrova::engine
