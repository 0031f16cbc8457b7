#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/enum_names.h"

namespace kestrova::engine {

// Whether a simulation's runs are dealt to worker threads or run on the calling thread.
enum class SimulationExecutionModel { isolate, inProcess };

inline constexpr EnumNames<SimulationExecutionModel, 2> simulationExecutionModelNames{"SimulationExecutionModel",
                                                                                      {"isolate", "inProcess"}};

inline std::string_view jsonName(SimulationExecutionModel value) {
  return simulationExecutionModelNames.name(value);
}
inline std::string textForm(SimulationExecutionModel value) {
  return simulationExecutionModelNames.textForm(value);
}
inline std::optional<SimulationExecutionModel> parseSimulationExecutionModel(std::string_view text) {
  return simulationExecutionModelNames.parse(text);
}

}  // namespace kestrova::engine
