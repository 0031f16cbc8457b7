/*
 * Ties each criterion kind to the text that stands for it in documents, with one name table
 * serving both writing and parsing.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/enum_names.h"

namespace kestrova::engine {

// What a success criterion asks of a run.
enum class SimulationCriterionType { neverOutOfFunds, minFinalNetWorth };

// The texts follow the order of the enumerators; SimulationCriterionConfig reads and writes them
// as "type".
inline constexpr EnumNames<SimulationCriterionType, 2> simulationCriterionTypeNames{
    "SimulationCriterionType", {"neverOutOfFunds", "minFinalNetWorth"}};

inline std::string_view jsonName(SimulationCriterionType value) {
  return simulationCriterionTypeNames.name(value);
}
inline std::string textForm(SimulationCriterionType value) {
  return simulationCriterionTypeNames.textForm(value);
}
inline std::optional<SimulationCriterionType> parseSimulationCriterionType(std::string_view text) {
  return simulationCriterionTypeNames.parse(text);
}

}  // namespace kestrova::engine
