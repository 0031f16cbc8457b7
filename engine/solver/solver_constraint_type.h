#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/enum_names.h"

namespace kestrova::engine {

// The kind of a constraint as its results report it; no constraint reports minTerminalNetWorth
// (a floor on ending net worth is a simulation criterion instead).
enum class SolverConstraintType { minSuccessRate, minTerminalNetWorth, projectionNeverDepletes };

inline constexpr EnumNames<SolverConstraintType, 3> solverConstraintTypeNames{
    "SolverConstraintType", {"minSuccessRate", "minTerminalNetWorth", "projectionNeverDepletes"}};

inline std::string_view jsonName(SolverConstraintType value) {
  return solverConstraintTypeNames.name(value);
}
inline std::string textForm(SolverConstraintType value) {
  return solverConstraintTypeNames.textForm(value);
}
inline std::optional<SolverConstraintType> parseSolverConstraintType(std::string_view text) {
  return solverConstraintTypeNames.parse(text);
}

}  // namespace kestrova::engine
