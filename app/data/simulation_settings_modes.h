#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/enum_names.h"

// The choices of a plan's simulation settings; each is stored under its name.
namespace kestrova::app {

// Random annual rates, or history resampled in blocks.
enum class SimulationMode { random, resampled };

// Kept as the user chose it; a request always takes the recommended parallelism of the machine
// it runs on.
enum class SimulationParallelismMode { recommended, manual };

// Whether one stock, bond and cash mix replaces every investment account's allocation.
enum class SimulationInvestmentAllocationMode { accountSettings, overrideAllInvestmentAccounts };

inline constexpr engine::EnumNames<SimulationMode, 2> simulationModeNames{"SimulationMode", {"random", "resampled"}};
inline constexpr engine::EnumNames<SimulationParallelismMode, 2> simulationParallelismModeNames{
    "SimulationParallelismMode", {"recommended", "manual"}};
inline constexpr engine::EnumNames<SimulationInvestmentAllocationMode, 2> simulationInvestmentAllocationModeNames{
    "SimulationInvestmentAllocationMode", {"accountSettings", "overrideAllInvestmentAccounts"}};

inline std::string_view jsonName(SimulationMode value) {
  return simulationModeNames.name(value);
}
inline std::string_view jsonName(SimulationParallelismMode value) {
  return simulationParallelismModeNames.name(value);
}
inline std::string_view jsonName(SimulationInvestmentAllocationMode value) {
  return simulationInvestmentAllocationModeNames.name(value);
}

}  // namespace kestrova::app
