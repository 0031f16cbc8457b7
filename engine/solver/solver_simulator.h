#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/enum_names.h"
#include "engine/base/json.h"

namespace kestrova::engine {

// How a solve judges a candidate: one steady-return projection, random markets or resampled
// history. `infer` stands only in a request: the solver then chooses.
enum class SolverSimulator { infer, deterministic, randomAnnualRate, historicalBlockBootstrap };

inline constexpr EnumNames<SolverSimulator, 4> solverSimulatorNames{
    "SolverSimulator", {"infer", "deterministic", "randomAnnualRate", "historicalBlockBootstrap"}};

inline std::string_view jsonName(SolverSimulator value) {
  return solverSimulatorNames.name(value);
}
inline std::string textForm(SolverSimulator value) {
  return solverSimulatorNames.textForm(value);
}
inline std::optional<SolverSimulator> parseSolverSimulator(std::string_view text) {
  return solverSimulatorNames.parse(text);
}
// The simulator a document names at `field`, infer included. ArgumentError "<field> must be a
// string" for a value that is not a text, "Unknown <field>: <text>" for a text naming none.
SolverSimulator parseSolverSimulator(const Json& value, std::string_view field);

}  // namespace kestrova::engine
