#pragma once

#include <optional>
#include <string_view>

#include "engine/base/enum_names.h"

namespace kestrova::app {

// The questions Find Answers asks: the highest monthly spending, the earliest retirement month,
// the lowest required return, the lowest savings rate. The names appear in texts and keys.
enum class SolverQuestion { spending, retirement, requiredReturn, savings };

inline constexpr engine::EnumNames<SolverQuestion, 4> solverQuestionNames{
    "SolverQuestion", {"spending", "retirement", "requiredReturn", "savings"}};

inline std::string_view jsonName(SolverQuestion value) {
  return solverQuestionNames.name(value);
}
inline std::optional<SolverQuestion> parseSolverQuestion(std::string_view text) {
  return solverQuestionNames.parse(text);
}

}  // namespace kestrova::app
