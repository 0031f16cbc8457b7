/*
 * Writes the parts of a solver result as JSON objects and reads them back. Missing plain numbers
 * become 0, missing flags false and missing lists or maps empty, while the bracket ends and the
 * base seed stay unset. The stage of an iteration has no such fallback, and reading fails without
 * it. Evaluation summaries and iterations go through the same helpers for metrics and constraint
 * results, so a change there affects both.
 */
#include "engine/solver/solver_result_records.h"

#include "engine/base/errors.h"
#include "engine/base/json_read.h"
#include "engine/simulation/simulation_document_fields.h"
#include "engine/solver/solver_document_fields.h"

namespace kestrova::engine {
namespace {

using simulationfields::optionalReal;

// A list of objects gives their results; anything else none.
std::vector<SolverConstraintResult> readConstraintResults(const Json* value) {
  std::vector<SolverConstraintResult> results;
  if (value == nullptr || !value->is_array()) return results;
  results.reserve(value->size());
  for (const auto& element : *value) {
    // The tolerance ends at the list itself: the text "none" in place of the list gives no
    // results, but the list ["rate"] is an ArgumentError. A null element is passed on as an empty
    // object.
    results.push_back(SolverConstraintResult::fromJson(simulationfields::requiredObjectOrNull(element)));
  }
  return results;
}

Json constraintResultsToJson(const std::vector<SolverConstraintResult>& results) {
  Json json = Json::array();
  for (const auto& result : results) json.push_back(result.toJson());
  return json;
}

// Takes the pointer from the lookup directly, so an absent key, null and a value of another kind
// share one message. The preSolve default of the member is not used as a fallback.
SolverStage parseStage(const Json* value) {
  if (value == nullptr || !value->is_string()) throw ArgumentError("solverIteration.stage is required");
  const auto& text = value->get_ref<const std::string&>();
  if (const auto stage = parseSolverStage(text)) return *stage;
  throw ArgumentError("Unknown solverIteration.stage: " + text);
}

// Fractions are cut toward zero, so 2.9 gives 2 and -7.9 gives -7. After reading, an absent
// counter looks the same as one written as 0.
int64_t wholeOrZero(const Json& json, std::string_view key) {
  return jsonread::optionalWholeNumber(json, key).value_or(0);
}

}  // namespace

Json SolverBracket::toJson() const {
  // Starts as an object so that a bracket with neither end is written as {} and not as null.
  Json json = Json::object();
  if (lastFeasible) json["lastFeasible"] = *lastFeasible;
  if (firstInfeasible) json["firstInfeasible"] = *firstInfeasible;
  return json;
}

SolverBracket SolverBracket::fromJson(const Json& json) {
  // The ends stay optional because an unset end differs from a candidate of 0.
  return {.lastFeasible = optionalReal(json, "lastFeasible"), .firstInfeasible = optionalReal(json, "firstInfeasible")};
}

Json SolverEvaluationSummary::toJson() const {
  // Each inner pair starts with a string, which makes the JSON library build an object here and
  // not an array.
  return {{"candidate", candidate},
          {"feasible", feasible},
          {"metrics", solverfields::doubleMapToJson(metrics)},
          {"constraintResults", constraintResultsToJson(constraintResults)}};
}

SolverEvaluationSummary SolverEvaluationSummary::fromJson(const Json& json) {
  SolverEvaluationSummary summary;
  summary.candidate = optionalReal(json, "candidate").value_or(0);
  summary.feasible = jsonread::optionalBool(json, "feasible").value_or(false);
  // Metrics that are not an object read as an empty map, but a value inside the map that is not a
  // number is a TypeError.
  summary.metrics = solverfields::readDoubleMap(jsonread::find(json, "metrics"));
  summary.constraintResults = readConstraintResults(jsonread::find(json, "constraintResults"));
  return summary;
}

Json SolverIteration::toJson() const {
  return {{"index", index},
          {"candidate", candidate},
          {"feasible", feasible},
          {"stage", jsonName(stage)},
          {"metrics", solverfields::doubleMapToJson(metrics)},
          {"constraintResults", constraintResultsToJson(constraintResults)},
          {"elapsedMs", elapsedMs}};
}

SolverIteration SolverIteration::fromJson(const Json& json) {
  SolverIteration iteration;
  iteration.index = wholeOrZero(json, "index");
  iteration.candidate = optionalReal(json, "candidate").value_or(0);
  iteration.feasible = jsonread::optionalBool(json, "feasible").value_or(false);
  iteration.stage = parseStage(jsonread::find(json, "stage"));
  iteration.metrics = solverfields::readDoubleMap(jsonread::find(json, "metrics"));
  iteration.constraintResults = readConstraintResults(jsonread::find(json, "constraintResults"));
  iteration.elapsedMs = wholeOrZero(json, "elapsedMs");
  return iteration;
}

Json SolverDiagnostics::toJson() const {
  Json json = {{"evaluations", evaluations}, {"cacheHits", cacheHits}, {"elapsedMs", elapsedMs}};
  // Added on its own between the other keys, so that the seed keeps its place in the output when
  // present. A seed of 0 is written too.
  if (baseSeed) json["baseSeed"] = *baseSeed;
  json["perPathPruningApplied"] = perPathPruningApplied;
  json["executedRuns"] = executedRuns;
  return json;
}

SolverDiagnostics SolverDiagnostics::fromJson(const Json& json) {
  SolverDiagnostics diagnostics;
  diagnostics.evaluations = wholeOrZero(json, "evaluations");
  diagnostics.cacheHits = wholeOrZero(json, "cacheHits");
  diagnostics.elapsedMs = wholeOrZero(json, "elapsedMs");
  // Has no fallback to 0, unlike the counters, since that would turn an absent seed into a seed of
  // 0.
  diagnostics.baseSeed = jsonread::optionalWholeNumber(json, "baseSeed");
  diagnostics.perPathPruningApplied = jsonread::optionalBool(json, "perPathPruningApplied").value_or(false);
  diagnostics.executedRuns = wholeOrZero(json, "executedRuns");
  return diagnostics;
}

Json ResolvedSolverAssumptions::toJson() const {
  Json json = {{"minSuccessRate", minSuccessRate}, {"rates", solverfields::doubleMapToJson(rates)}};
  // Empty deviations and parameters are left out, while empty rates are still written as {}. An
  // absent map reads back as empty, so nothing is lost on the way.
  if (!standardDeviations.empty()) json["standardDeviations"] = solverfields::doubleMapToJson(standardDeviations);
  if (!simulatorParams.empty()) json["simulatorParams"] = simulatorParams;
  return json;
}

ResolvedSolverAssumptions ResolvedSolverAssumptions::fromJson(const Json& json) {
  ResolvedSolverAssumptions assumptions;
  assumptions.minSuccessRate = optionalReal(json, "minSuccessRate").value_or(0);
  assumptions.rates = solverfields::readDoubleMap(jsonread::find(json, "rates"));
  assumptions.standardDeviations = solverfields::readDoubleMap(jsonread::find(json, "standardDeviations"));
  if (const Json* params = jsonread::find(json, "simulatorParams")) {
    // Null becomes an empty object and any other non-object is an ArgumentError, which keeps
    // simulatorParams an object. An absent key leaves the initial empty object in place.
    assumptions.simulatorParams = simulationfields::requiredObjectOrNull(*params);
  }
  return assumptions;
}

}  // namespace kestrova::engine
