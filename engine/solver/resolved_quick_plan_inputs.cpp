/*
 * Converts the resolved values, their sources and the estimator version to JSON and back. Reading
 * starts from a default object and overwrites what the JSON holds in usable form, so an absent or
 * non-object "values" or "sources" becomes an empty object instead of failing.
 */
#include "engine/solver/resolved_quick_plan_inputs.h"

#include "engine/base/json_read.h"

namespace kestrova::engine {

Json ResolvedQuickPlanInputs::toJson() const {
  Json sourcesJson = Json::object();
  for (const auto& [key, source] : sources) sourcesJson[key] = jsonName(source);
  return Json{{"values", values},
              {"sources", std::move(sourcesJson)},
              {"socialSecurityEstimatorVersion", socialSecurityEstimatorVersion}};
}

ResolvedQuickPlanInputs ResolvedQuickPlanInputs::fromJson(const Json& json) {
  const auto objectAt = [&json](std::string_view key) {
    const Json* value = jsonread::find(json, key);
    return value && value->is_object() ? *value : Json::object();
  };
  ResolvedQuickPlanInputs inputs;
  inputs.values = objectAt("values");
  // Held in a named value: a range over items() of a temporary would outlive it.
  const Json sources = objectAt("sources");
  for (const auto& [key, stored] : sources.items()) {
    // The parse result is optional, so a stored number, a null and an unrecognised name all reach
    // the fallback below; the key itself is kept.
    const auto source = stored.is_string() ? quickPlanValueSourceNames.parse(stored.get<std::string>()) : std::nullopt;
    inputs.sources.insertOrAssign(key, source.value_or(QuickPlanValueSource::productDefault));
  }
  if (auto version = jsonread::optionalString(json, "socialSecurityEstimatorVersion")) {
    inputs.socialSecurityEstimatorVersion = std::move(*version);
  }
  return inputs;
}

}  // namespace kestrova::engine
