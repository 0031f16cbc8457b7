/*
 * Lists the kinds of quantity a solve can search and gives each a text form through one name table
 * that the three helpers share.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/enum_names.h"

namespace kestrova::engine {

// The plan quantity a solve searches.
enum class SolverVariableType { monthlySpending, retirementDate, totalStockReturn, savingsRate, assumptionRate };

// Names pair with enumerators by position, so both lists must keep the same order and length.
inline constexpr EnumNames<SolverVariableType, 5> solverVariableTypeNames{
    "SolverVariableType", {"monthlySpending", "retirementDate", "totalStockReturn", "savingsRate", "assumptionRate"}};

inline std::string_view jsonName(SolverVariableType value) {
  return solverVariableTypeNames.name(value);
}
inline std::string textForm(SolverVariableType value) {
  return solverVariableTypeNames.textForm(value);
}
inline std::optional<SolverVariableType> parseSolverVariableType(std::string_view text) {
  return solverVariableTypeNames.parse(text);
}

}  // namespace kestrova::engine
