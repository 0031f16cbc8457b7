#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/enum_names.h"
#include "engine/solver/solver_grid.h"

namespace kestrova::engine {

// Where feasibility changes along an oriented grid.
enum class MonotoneBoundaryClassification {
  // Feasible at search index 0, infeasible at the last, bisected to adjacent indexes.
  bracketed,
  // Feasible at both ends.
  feasibleAtBound,
  // Infeasible at both ends.
  infeasibleEverywhere,
  // Infeasible at search index 0 but feasible at the last.
  nonMonotonic,
  // The probe answered nothing.
  aborted
};

inline constexpr EnumNames<MonotoneBoundaryClassification, 5> monotoneBoundaryClassificationNames{
    "MonotoneBoundaryClassification",
    {"bracketed", "feasibleAtBound", "infeasibleEverywhere", "nonMonotonic", "aborted"}};

inline std::string_view jsonName(MonotoneBoundaryClassification value) {
  return monotoneBoundaryClassificationNames.name(value);
}
inline std::string textForm(MonotoneBoundaryClassification value) {
  return monotoneBoundaryClassificationNames.textForm(value);
}

struct MonotoneBoundaryResult {
  MonotoneBoundaryClassification classification;
  OrientedSolverGrid grid;
  // Set for bracketed (the feasible end) and feasibleAtBound (the last search index).
  std::optional<int64_t> lastFeasibleSearchIndex;

  std::optional<double> lastFeasibleCandidate() const;
};

// Answers whether the candidate at a search index is feasible, or nothing to stop the search.
// remainingSteps is the number of grid steps still open around the boundary (the grid count for
// the two end probes).
using MonotoneBoundaryProbe =
    std::function<std::optional<bool>(int64_t searchIndex, double value, int64_t remainingSteps)>;

// Bisection for the boundary between feasible and infeasible candidates, assuming feasibility
// changes once along the grid: the two ends first, then halving the bracket between them.
class MonotoneBoundaryFinder {
 public:
  MonotoneBoundaryFinder(OrientedSolverGrid grid, MonotoneBoundaryProbe probe);

  MonotoneBoundaryResult find() const;

 private:
  OrientedSolverGrid grid_;
  MonotoneBoundaryProbe probe_;
};

}  // namespace kestrova::engine
