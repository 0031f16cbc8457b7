#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/enum_names.h"

namespace kestrova::engine {

// How a scenario's runs get their markets: the plan's own assumptions, random annual rates, or
// history resampled in blocks.
enum class SimulationScenarioFactoryType { deterministic, randomAnnualRate, historicalBlockBootstrap };

inline constexpr EnumNames<SimulationScenarioFactoryType, 3> simulationScenarioFactoryTypeNames{
    "SimulationScenarioFactoryType", {"deterministic", "randomAnnualRate", "historicalBlockBootstrap"}};

inline std::string_view jsonName(SimulationScenarioFactoryType value) {
  return simulationScenarioFactoryTypeNames.name(value);
}
inline std::string textForm(SimulationScenarioFactoryType value) {
  return simulationScenarioFactoryTypeNames.textForm(value);
}
inline std::optional<SimulationScenarioFactoryType> parseSimulationScenarioFactoryType(std::string_view text) {
  return simulationScenarioFactoryTypeNames.parse(text);
}

}  // namespace kestrova::engine
