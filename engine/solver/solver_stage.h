#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/enum_names.h"

namespace kestrova::engine {

// The step of a search that evaluated a candidate, in the order the steps can occur.
enum class SolverStage { preSolve, directionProbe, expand, bisect, verify };

inline constexpr EnumNames<SolverStage, 5> solverStageNames{
    "SolverStage", {"preSolve", "directionProbe", "expand", "bisect", "verify"}};

inline std::string_view jsonName(SolverStage value) {
  return solverStageNames.name(value);
}
inline std::string textForm(SolverStage value) {
  return solverStageNames.textForm(value);
}
inline std::optional<SolverStage> parseSolverStage(std::string_view text) {
  return solverStageNames.parse(text);
}

}  // namespace kestrova::engine
