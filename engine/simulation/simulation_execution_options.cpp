/*
 * Turns execution options into JSON and back. Reading goes field by field, so a document may give
 * just some of the keys, and an unknown execution model is refused instead of being replaced by a
 * default. Writing uses the same table of model names as reading, so a written model can be read
 * back.
 */
#include "engine/simulation/simulation_execution_options.h"

#include "engine/base/errors.h"
#include "engine/base/json_read.h"

namespace kestrova::engine {

namespace {

// A missing key and an explicit null both mean isolate. Anything else must be a known name: the
// number 1 or the text "threads" throws.
SimulationExecutionModel readExecutionModel(const Json& json) {
  const Json* value = jsonread::find(json, "executionModel");
  if (value == nullptr || value->is_null()) return SimulationExecutionModel::isolate;
  const auto model =
      value->is_string() ? parseSimulationExecutionModel(value->get_ref<const std::string&>()) : std::nullopt;
  if (!model) throw ArgumentError("Unknown simulation.execution.executionModel: " + jsonread::valueText(*value));
  return *model;
}

}  // namespace

SimulationExecutionOptions SimulationExecutionOptions::fromJson(const Json& json) {
  // Source of the fallbacks for the number and the flags. The execution model and the precision
  // have theirs written out separately, so a new default in the struct must be repeated for them.
  const SimulationExecutionOptions defaults;
  const Json* precision = jsonread::find(json, "precision");
  return {
      .parallelism = jsonread::optionalWholeNumber(json, "parallelism").value_or(defaults.parallelism),
      .executionModel = readExecutionModel(json),
      .retainRunSnapshots = jsonread::optionalBool(json, "retainRunSnapshots").value_or(defaults.retainRunSnapshots),
      .retainRunSummaries = jsonread::optionalBool(json, "retainRunSummaries").value_or(defaults.retainRunSummaries),
      .retainYearlyNetWorth =
          jsonread::optionalBool(json, "retainYearlyNetWorth").value_or(defaults.retainYearlyNetWorth),
      .precision = precision != nullptr && precision->is_object() ? PlanExecutionPrecision::fromJson(*precision)
                                                                  : PlanExecutionPrecision::real(),
  };
}

Json SimulationExecutionOptions::toJson() const {
  Json json = Json::object();
  json["parallelism"] = parallelism;
  json["executionModel"] = jsonName(executionModel);
  json["retainRunSnapshots"] = retainRunSnapshots;
  json["retainRunSummaries"] = retainRunSummaries;
  json["retainYearlyNetWorth"] = retainYearlyNetWorth;
  json["precision"] = precision.toJson();
  return json;
}

}  // namespace kestrova::engine
