/*
 * Names the ways a solve can end and how strong a claim its answer carries, and ties both to text.
 * Each enum is paired with one name table. The helpers beside a table only forward to it, so
 * writing and parsing cannot drift apart.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/enum_names.h"

namespace kestrova::engine {

// How a solve ended.
enum class SolverStatus {
  solved,
  feasibleAtBound,
  infeasibleEverywhere,
  budgetExhausted,
  invalidRequest,
  evaluationFailed
};

// The table receives names without enumerators, so position alone pairs them: a new status needs
// its name at the same place in the list and a larger count here.
inline constexpr EnumNames<SolverStatus, 6> solverStatusNames{
    "SolverStatus",
    {"solved", "feasibleAtBound", "infeasibleEverywhere", "budgetExhausted", "invalidRequest", "evaluationFailed"}};

inline std::string_view jsonName(SolverStatus value) {
  return solverStatusNames.name(value);
}
inline std::string textForm(SolverStatus value) {
  return solverStatusNames.textForm(value);
}
inline std::optional<SolverStatus> parseSolverStatus(std::string_view text) {
  return solverStatusNames.parse(text);
}

// What an answer is known to be: the feasibility boundary (assuming feasibility changes once
// along the variable), or only a feasible value.
enum class SolverAnswerGuarantee { boundaryUnderMonotonicModel, feasibleOnly };

inline constexpr EnumNames<SolverAnswerGuarantee, 2> solverAnswerGuaranteeNames{
    "SolverAnswerGuarantee", {"boundaryUnderMonotonicModel", "feasibleOnly"}};

inline std::string_view jsonName(SolverAnswerGuarantee value) {
  return solverAnswerGuaranteeNames.name(value);
}
inline std::string textForm(SolverAnswerGuarantee value) {
  return solverAnswerGuaranteeNames.textForm(value);
}
inline std::optional<SolverAnswerGuarantee> parseSolverAnswerGuarantee(std::string_view text) {
  return solverAnswerGuaranteeNames.parse(text);
}

}  // namespace kestrova::engine
