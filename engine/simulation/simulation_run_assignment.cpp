/*
 * Moves run assignments to and from JSON and checks the index of a detail request. Both types go
 * through one writer, so equal fields give equal JSON. Writing does not call validate, so a caller
 * that needs a non-negative index must call it.
 */
#include "engine/simulation/simulation_run_assignment.h"

#include <string>

#include "engine/base/errors.h"
#include "engine/base/json_read.h"
#include "engine/simulation/simulation_document_fields.h"

namespace kestrova::engine {

namespace {

Json runAssignmentJson(int64_t runIndex, const std::optional<int64_t>& seed, const SimulationRunParams& runParams) {
  Json json = Json::object();
  json["runIndex"] = runIndex;
  if (seed) json["seed"] = *seed;
  // Parameters that do not serialize to an object are dropped just as empty ones are.
  if (runParams.toJson().is_object() && !runParams.empty()) json["runParams"] = runParams.toJson();
  return json;
}

}  // namespace

Json SimulationRunAssignment::toJson() const {
  return runAssignmentJson(runIndex, seed, runParams);
}

SimulationRunAssignment SimulationRunAssignment::fromJson(const Json& json) {
  // A const lvalue like the argument, so the conditional below binds a reference to either one
  // without copying the document.
  static const Json empty = Json::object();
  const Json& runAssignment = json.is_object() ? json : empty;
  return SimulationRunAssignment{
      .runIndex = jsonread::optionalWholeNumber(runAssignment, "runIndex").value_or(0),
      .seed = jsonread::optionalWholeNumber(runAssignment, "seed"),
      .runParams = simulationfields::objectOrEmpty(runAssignment, "runParams"),
  };
}

void SimulationRunDetailRequest::validate() const {
  if (runIndex < 0) {
    throw ArgumentError("simulation.detail.runIndex must be non-negative, got " + std::to_string(runIndex));
  }
}

Json SimulationRunDetailRequest::toJson() const {
  return runAssignmentJson(runIndex, seed, runParams);
}

}  // namespace kestrova::engine
