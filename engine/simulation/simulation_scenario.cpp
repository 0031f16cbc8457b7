/*
 * Converts a simulation scenario between its JSON document and the struct. Reading checks the
 * required fields first and builds the struct only once they have passed; writing leaves out
 * optional parts that hold nothing.
 */
#include "engine/simulation/simulation_scenario.h"

#include "engine/base/errors.h"
#include "engine/base/json_read.h"
#include "engine/simulation/simulation_document_fields.h"

namespace kestrova::engine {

// The checks run in a fixed order, type before id before name, so a document lacking all three
// reports only "factoryType".
SimulationScenario SimulationScenario::fromJson(const Json& json) {
  const Json* typeValue = jsonread::find(json, "factoryType");
  if (typeValue == nullptr || !typeValue->is_string()) {
    throw ArgumentError("simulation.scenario.factoryType is required");
  }
  // A reference into `json`, not a copy, so it is valid only while the document lives unchanged.
  const auto& typeName = typeValue->get_ref<const std::string&>();
  const auto factoryType = parseSimulationScenarioFactoryType(typeName);
  if (!factoryType) throw ArgumentError("Unknown simulation scenario factoryType: " + typeName);

  auto id = simulationfields::trimmedText(json, "id");
  auto name = simulationfields::trimmedText(json, "name");
  if (!id || id->empty()) throw ArgumentError("simulation.scenario.id is required");
  if (!name || name->empty()) throw ArgumentError("simulation.scenario.name is required");

  return {.id = std::move(*id),
          .name = std::move(*name),
          .factoryType = *factoryType,
          .factoryParams = SimulationFactoryParams::fromJson(simulationfields::objectOrEmpty(json, "factoryParams")),
          .assumptionOverrides = simulationfields::objectOrEmpty(json, "assumptionOverrides"),
          .runCount = jsonread::optionalWholeNumber(json, "runCount")};
}

Json SimulationScenario::toJson() const {
  Json json = Json::object();
  json["id"] = id;
  json["name"] = name;
  json["factoryType"] = jsonName(factoryType);
  // Tests presence, not value: a run count of 0 is still written and survives a round trip.
  if (runCount) json["runCount"] = *runCount;
  if (!factoryParams.toJson().empty()) json["factoryParams"] = factoryParams.toJson();
  if (!assumptionOverrides.empty()) json["assumptionOverrides"] = assumptionOverrides;
  return json;
}

}  // namespace kestrova::engine
