#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/enum_names.h"

namespace kestrova::engine {

// Whether a solve wants the largest or the smallest candidate that meets every constraint.
enum class SolverObjective { maxFeasible, minFeasible };

inline constexpr EnumNames<SolverObjective, 2> solverObjectiveNames{"SolverObjective", {"maxFeasible", "minFeasible"}};

inline std::string_view jsonName(SolverObjective value) {
  return solverObjectiveNames.name(value);
}
inline std::string textForm(SolverObjective value) {
  return solverObjectiveNames.textForm(value);
}
inline std::optional<SolverObjective> parseSolverObjective(std::string_view text) {
  return solverObjectiveNames.parse(text);
}

// The end of a search range at which an automatic range is widened.
enum class SolverDomainEdge { lower, upper };

inline constexpr EnumNames<SolverDomainEdge, 2> solverDomainEdgeNames{"SolverDomainEdge", {"lower", "upper"}};

inline std::string_view jsonName(SolverDomainEdge value) {
  return solverDomainEdgeNames.name(value);
}
inline std::string textForm(SolverDomainEdge value) {
  return solverDomainEdgeNames.textForm(value);
}
inline std::optional<SolverDomainEdge> parseSolverDomainEdge(std::string_view text) {
  return solverDomainEdgeNames.parse(text);
}

// The edge at which a better answer lies: upper when maximising, lower when minimising.
inline SolverDomainEdge favourableEdge(SolverObjective objective) {
  return objective == SolverObjective::maxFeasible ? SolverDomainEdge::upper : SolverDomainEdge::lower;
}
inline SolverDomainEdge unfavourableEdge(SolverObjective objective) {
  return objective == SolverObjective::maxFeasible ? SolverDomainEdge::lower : SolverDomainEdge::upper;
}

}  // namespace kestrova::engine
