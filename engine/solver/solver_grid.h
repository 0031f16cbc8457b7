#pragma once

#include <cstdint>

#include "engine/solver/solver_domain.h"
#include "engine/solver/solver_objective.h"

namespace kestrova::engine {

// The candidate values of a domain: min, min + step, … up to max, grid index 0 at the minimum.
// Each value is worked out from its index and rounded, never accumulated, so a value reads the
// same however it was reached.
class SolverGrid {
 public:
  // The domain is validated by the caller, except that a single point (min equal to max) is
  // allowed. ArgumentError "solver grid needs a positive step and max at or above min" otherwise.
  explicit SolverGrid(SolverDomain domain);

  const SolverDomain& domain() const { return domain_; }
  // At least 1.
  int64_t count() const { return count_; }
  // Decimals the values are rounded to: 2 for a step of 1 or more, otherwise two more than the
  // step's first significant decimal (0.5 gives 3, 0.01 gives 4), at most 12.
  int decimals() const { return decimals_; }

  double valueAt(int64_t gridIndex) const;
  // The nearest grid point of a value, also of one off the grid or outside the domain.
  int64_t indexOf(double value) const;

 private:
  SolverDomain domain_;
  int64_t count_;
  int decimals_;
};

// A grid seen in the order a search walks it: search index 0 is the candidate most likely to be
// feasible (the minimum when maximising, the maximum when minimising), so feasible candidates are
// expected at low search indexes and infeasible ones at high search indexes.
class OrientedSolverGrid {
 public:
  OrientedSolverGrid(SolverGrid grid, SolverObjective objective);

  const SolverGrid& grid() const { return grid_; }
  SolverObjective objective() const { return objective_; }
  int64_t count() const { return grid_.count(); }
  int64_t lastSearchIndex() const { return grid_.count() - 1; }

  // Its own inverse: also the search index of a grid index.
  int64_t gridIndexOf(int64_t searchIndex) const;
  double valueAt(int64_t searchIndex) const;
  // The search index of the grid point nearest to a value.
  int64_t searchIndexOf(double value) const;

 private:
  SolverGrid grid_;
  SolverObjective objective_;
};

}  // namespace kestrova::engine
