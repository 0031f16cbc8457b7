#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/base/json.h"
#include "engine/simulation/simulation_factory_params.h"
#include "engine/simulation/simulation_scenario_factory_type.h"

namespace kestrova::engine {

// What markets a simulation's runs see and how many runs it makes.
struct SimulationScenario {
  std::string id;
  std::string name;
  SimulationScenarioFactoryType factoryType = SimulationScenarioFactoryType::deterministic;
  // Read by the scenario factory, the engine and the worker.
  SimulationFactoryParams factoryParams;
  // One assumption generator document per assumption key; always a JSON object.
  Json assumptionOverrides = Json::object();
  std::optional<int64_t> runCount;

  // Throws ArgumentError with the document's messages ("simulation.scenario.id is required"),
  // TypeError for an id, name or run count of the wrong kind.
  static SimulationScenario fromJson(const Json& json);
  // "id", "name", "factoryType", then "runCount", "factoryParams" and "assumptionOverrides"
  // only when they hold something.
  Json toJson() const;
};

}  // namespace kestrova::engine
