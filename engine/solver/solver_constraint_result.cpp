/*
 * Turns a constraint result into JSON and back. Writing omits an absent reason; reading supplies a
 * default for each missing field except the type, without which a result cannot be interpreted.
 */
#include "engine/solver/solver_constraint_result.h"

#include "engine/base/errors.h"
#include "engine/base/json_read.h"
#include "engine/simulation/simulation_document_fields.h"

namespace kestrova::engine {
namespace {

// A missing key arrives as a null pointer and gets the same error as a value that is not text.
SolverConstraintType parseConstraintType(const Json* value) {
  if (value == nullptr || !value->is_string()) throw ArgumentError("solver.constraints[].type is required");
  const auto& text = value->get_ref<const std::string&>();
  // The short name of projectionNeverDepletes is read too.
  if (text == "neverDepletes") return SolverConstraintType::projectionNeverDepletes;
  // Names must match exactly, case included.
  if (const auto type = parseSolverConstraintType(text)) return *type;
  throw ArgumentError("Unknown solver constraint type: " + text);
}

}  // namespace

Json SolverConstraintResult::toJson() const {
  Json json = {{"constraintId", constraintId},
               {"type", jsonName(type)},
               {"satisfied", satisfied},
               {"observed", observed},
               {"threshold", threshold}};
  // Added last and only when set, so a satisfied result has no "reason" key rather than a null
  // one.
  if (reason) json["reason"] = *reason;
  return json;
}

SolverConstraintResult SolverConstraintResult::fromJson(const Json& json) {
  SolverConstraintResult result;
  result.constraintId = jsonread::optionalString(json, "constraintId").value_or("");
  result.type = parseConstraintType(jsonread::find(json, "type"));
  result.satisfied = jsonread::optionalBool(json, "satisfied").value_or(false);
  // An integer is accepted here as well, so 3 reads as 3.0.
  result.observed = simulationfields::optionalReal(json, "observed").value_or(0);
  result.threshold = simulationfields::optionalReal(json, "threshold").value_or(0);
  result.reason = jsonread::optionalString(json, "reason");
  return result;
}

}  // namespace kestrova::engine
