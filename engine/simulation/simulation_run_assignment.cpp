#include "engine/simulation/simulation_run_assignment.h"

#include <string>

#include "engine/base/errors.h"
#include "engine/base/json_read.h"
#include "engine/simulation/simulation_document_fields.h"

namespace kestrova::engine {

namespace {

Json runSpecJson(int64_t runIndex, const std::optional<int64_t>& seed, const Json& runParams) {
  Json json = Json::object();
  json["runIndex"] = runIndex;
  if (seed) json["seed"] = *seed;
  if (runParams.is_object() && !runParams.empty()) json["runParams"] = runParams;
  return json;
}

}  // namespace

Json SimulationRunSpec::toJson() const { return runSpecJson(runIndex, seed, runParams); }

SimulationRunSpec SimulationRunSpec::fromJson(const Json& json) {
  static const Json empty = Json::object();
  const Json& runSpec = json.is_object() ? json : empty;
  return SimulationRunSpec{
      .runIndex = jsonread::optionalWholeNumber(runSpec, "runIndex").value_or(0),
      .seed = jsonread::optionalWholeNumber(runSpec, "seed"),
      .runParams = simulationfields::objectOrEmpty(runSpec, "runParams"),
  };
}

void SimulationRunDetailSpec::validate() const {
  if (runIndex < 0) {
    throw ArgumentError("simulation.detail.runIndex must be non-negative, got " + std::to_string(runIndex));
  }
}

Json SimulationRunDetailSpec::toJson() const { return runSpecJson(runIndex, seed, runParams); }

}  // namespace kestrova::engine
