/*
 * Locates the point where feasibility flips along an oriented grid. The caller's probe is asked at
 * both ends first, which settles four of the five classifications unless the bisection is stopped;
 * a feasible near end with an infeasible far end is then halved down to neighbours. The result
 * carries the grid, so its search index can be turned back into a value.
 */
#include "engine/solver/monotone_boundary_finder.h"

#include <utility>

namespace kestrova::engine {

std::optional<double> MonotoneBoundaryResult::lastFeasibleCandidate() const {
  if (!lastFeasibleSearchIndex) return std::nullopt;
  return grid.valueAt(*lastFeasibleSearchIndex);
}

MonotoneBoundaryFinder::MonotoneBoundaryFinder(OrientedSolverGrid grid, MonotoneBoundaryProbe probe)
    : grid_(std::move(grid)), probe_(std::move(probe)) {}

MonotoneBoundaryResult MonotoneBoundaryFinder::find() const {
  using enum MonotoneBoundaryClassification;
  const auto result = [this](MonotoneBoundaryClassification classification,
                             std::optional<int64_t> lastFeasibleSearchIndex = std::nullopt) {
    return MonotoneBoundaryResult{classification, grid_, lastFeasibleSearchIndex};
  };
  const auto probe = [this](int64_t searchIndex, int64_t remainingSteps) {
    return probe_(searchIndex, grid_.valueAt(searchIndex), remainingSteps);
  };

  const int64_t last = grid_.lastSearchIndex();
  const std::optional<bool> nearFeasible = probe(0, grid_.count());
  if (!nearFeasible) return result(aborted);
  const std::optional<bool> farFeasible = probe(last, grid_.count());
  if (!farFeasible) return result(aborted);
  if (!*nearFeasible) return result(*farFeasible ? nonMonotonic : infeasibleEverywhere);
  if (*farFeasible) return result(feasibleAtBound, last);

  int64_t lo = 0;
  int64_t hi = last;
  // Throughout the loop lo is feasible and hi is infeasible, so when they are adjacent lo is the
  // last feasible index.
  while (hi - lo >= 2) {
    const int64_t mid = lo + (hi - lo) / 2;
    // Counts the indexes strictly between the ends, mid included: 149 for a bracket of 0 to 150.
    const std::optional<bool> feasible = probe(mid, hi - lo - 1);
    if (!feasible) return result(aborted);
    (*feasible ? lo : hi) = mid;
  }
  return result(bracketed, lo);
}

}  // namespace kestrova::engine
