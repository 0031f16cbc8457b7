/*
 * Turns a criterion of a request document into a typed value and back, and checks its parameters.
 * Reading and checking are separate steps: fromJson settles the id and the type but leaves the
 * content of params alone, and validate then reads the parameters through the same accessors that
 * give them to callers.
 */
#include "engine/simulation/simulation_criterion_config.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/base/errors.h"
#include "engine/base/json_read.h"
#include "engine/base/numbers.h"
#include "engine/simulation/simulation_document_fields.h"

namespace kestrova::engine {

namespace {

constexpr std::string_view minimumKey = "minimumFinalNetWorth";
constexpr std::string_view legacyMinimumKey = "minFinalNetWorth";
constexpr std::string_view basisKey = "basis";

}  // namespace

SimulationCriterionConfig SimulationCriterionConfig::fromJson(const Json& json) {
  // The id is stored trimmed, and one made of white space alone counts as missing.
  auto id = simulationfields::trimmedText(json, "id");
  if (!id || id->empty()) throw ArgumentError("simulation.criteria[].id is required");
  const Json* typeValue = jsonread::find(json, "type");
  if (typeValue == nullptr || !typeValue->is_string()) {
    throw ArgumentError("simulation.criteria[].type is required for " + *id);
  }
  const auto& typeName = typeValue->get_ref<const std::string&>();
  const auto type = parseSimulationCriterionType(typeName);
  if (!type) throw ArgumentError("Unknown simulation criterion type: " + typeName);
  const Json* params = jsonread::find(json, "params");
  // The id is moved out only here, as the error for a missing type still needs it.
  return {.id = std::move(*id),
          .type = *type,
          .params = params == nullptr ? Json::object() : simulationfields::requiredObjectOrNull(*params)};
}

Json SimulationCriterionConfig::toJson() const {
  Json json = Json::object();
  json["id"] = id;
  json["type"] = jsonName(type);
  // Leaving out empty params loses nothing, since fromJson reads their absence as an empty object.
  if (!params.empty()) json["params"] = params;
  return json;
}

std::optional<double> SimulationCriterionConfig::minimumFinalNetWorth() const {
  // A null under the first key counts as absent, so {"minimumFinalNetWorth": null,
  // "minFinalNetWorth": 5} gives 5. When both keys hold numbers the first wins.
  if (const auto minimum = simulationfields::optionalReal(params, minimumKey)) return minimum;
  return simulationfields::optionalReal(params, legacyMinimumKey);
}

SimulationRunRankingBasis SimulationCriterionConfig::netWorthBasis() const {
  const Json* value = jsonread::find(params, basisKey);
  if (value == nullptr || value->is_null()) return SimulationRunRankingBasis::nominal;
  if (!value->is_string()) {
    throw ArgumentError(
        fmt::format("simulation.criteria[{}].params.{} must be a string, got {}", id, basisKey, value->type_name()));
  }
  const auto& name = value->get_ref<const std::string&>();
  if (const auto basis = parseSimulationRunRankingBasis(name)) return *basis;
  std::string expected;
  for (const auto basisName : simulationRunRankingBasisNames.names) {
    if (!expected.empty()) expected += ", ";
    expected += basisName;
  }
  throw ArgumentError(
      fmt::format("Unknown simulation.criteria[{}].params.{}: {}. Expected one of {}", id, basisKey, name, expected));
}

void SimulationCriterionConfig::validate() const {
  if (type != SimulationCriterionType::minFinalNetWorth) return;
  const auto minimum = minimumFinalNetWorth();
  if (!minimum) {
    throw ArgumentError(fmt::format("simulation.criteria[{}] ({}) requires params.{}", id, jsonName(type), minimumKey));
  }
  // optionalReal lets NaN and infinities through, so they have to be refused here.
  if (!std::isfinite(*minimum)) {
    throw ArgumentError(
        fmt::format("simulation.criteria[{}].params.{} must be finite, got {}", id, minimumKey, doubleText(*minimum)));
  }
  // Called only for the error it throws on a bad basis; the value itself is not needed.
  netWorthBasis();
}

}  // namespace kestrova::engine
