/*
 * Writes progress events as JSON and reads them back. Decoding has two stages: type, stage and
 * candidate decide whether a message is a progress event at all, and a mismatch there gives none.
 * Past that point the message counts as an event, so absent fields take defaults and a field of
 * the wrong kind throws, except that metrics of another kind than an object read as empty.
 */
#include "engine/solver/solver_progress_event.h"

#include "engine/base/json_document.h"
#include "engine/base/json_read.h"
#include "engine/simulation/simulation_document_fields.h"
#include "engine/solver/solver_document_fields.h"

namespace kestrova::engine {
namespace {

constexpr std::string_view progressType = "solverProgress";

std::optional<SolverStage> stageOf(const Json& message) {
  const Json* stage = jsonread::find(message, "stage");
  // The kind is checked first because get_ref throws when the value is not a string.
  if (stage == nullptr || !stage->is_string()) return std::nullopt;
  return parseSolverStage(stage->get_ref<const std::string&>());
}

}  // namespace

Json SolverProgressEvent::toJson() const {
  Json json = {{"type", progressType},
               {"stage", jsonName(stage)},
               {"evaluationIndex", evaluationIndex},
               {"candidate", candidate},
               {"feasible", feasible}};
  if (!metrics.empty()) json["metrics"] = solverfields::doubleMapToJson(metrics);
  if (bestFeasible) json["bestFeasible"] = *bestFeasible;
  if (firstInfeasible) json["firstInfeasible"] = *firstInfeasible;
  json["remainingGridSteps"] = remainingGridSteps;
  json["provisional"] = provisional;
  return json;
}

std::optional<SolverProgressEvent> decodeSolverProgressEvent(const Json& message) {
  if (!message.is_object()) return std::nullopt;
  const Json* type = jsonread::find(message, "type");
  // Compared as JSON values, so a type that is not a string is simply unequal and needs no check
  // of its own.
  if (type == nullptr || *type != progressType) return std::nullopt;
  const auto stage = stageOf(message);
  if (!stage) return std::nullopt;
  const Json* candidate = jsonread::find(message, "candidate");
  if (candidate == nullptr || !candidate->is_number()) return std::nullopt;

  // Messages show offending values, and showing one recurses through its levels.
  requireJsonNestingWithinLimit(message);
  // The reads below can throw with the offending value in the message, so they must stay behind
  // the nesting check.
  SolverProgressEvent event;
  event.stage = *stage;
  event.candidate = jsonread::toDouble(*candidate);
  // A fraction is cut off: 6.7 gives 6.
  event.evaluationIndex = jsonread::optionalWholeNumber(message, "evaluationIndex").value_or(0);
  event.feasible = jsonread::optionalBool(message, "feasible").value_or(false);
  event.metrics = solverfields::readDoubleMap(jsonread::find(message, "metrics"));
  // Both ends stay absent when unknown, since 0 can be a real candidate.
  event.bestFeasible = simulationfields::optionalReal(message, "bestFeasible");
  event.firstInfeasible = simulationfields::optionalReal(message, "firstInfeasible");
  event.remainingGridSteps = jsonread::optionalWholeNumber(message, "remainingGridSteps").value_or(0);
  event.provisional = jsonread::optionalBool(message, "provisional").value_or(false);
  return event;
}

}  // namespace kestrova::engine
