/*
 * Copies the figures of one candidate out of its simulation metrics and writes them as JSON,
 * without a key for a percentile map that is empty.
 */
#include "engine/solver/solver_evaluation.h"

#include "engine/solver/solver_document_fields.h"

namespace kestrova::engine {

namespace {

void putWhenNotEmpty(Json& json, const char* key, const OrderedMap<std::string, double>& map) {
  if (!map.empty()) json[key] = solverfields::doubleMapToJson(map);
}

}  // namespace

SolverEvaluation SolverEvaluation::fromMetrics(double candidate, const SimulationMetrics& metrics) {
  // Filled by position, so the order must follow the fields of SolverEvaluation. The two maps
  // share a type: swapped, they would still compile.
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
