/*
 * Turns a domain into a counted grid and converts between indexes and values. The count and the
 * rounding are worked out once, at construction; OrientedSolverGrid only mirrors indexes and
 * leaves the arithmetic to SolverGrid.
 */
#include "engine/solver/solver_grid.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/base/errors.h"
#include "engine/base/numbers.h"

namespace kestrova::engine {
namespace {

int64_t gridCount(const SolverDomain& domain) {
  // The 1e-9 keeps a maximum a whole number of steps from the minimum on the grid despite the
  // rounding of the division (0 to 0.5 by 0.005 must give 101 points).
  const double span = std::floor((domain.max - domain.min) / domain.step + 1e-9);
  // Written as negations so that NaN is refused too.
  if (!(domain.step > 0) || !(span >= 0)) {
    throw ArgumentError("solver grid needs a positive step and max at or above min");
  }
  return toInt64Checked(span) + 1;
}

// Only for a positive step.
int decimalsFor(double step) {
  if (step >= 1) return 2;
  // The divisor is ln 10, which makes this a base-10 logarithm: 0.005 gives about -2.3, floored to
  // -3, so 3 + 2 = 5 decimals.
  const double digitsBelowPoint = -std::floor(std::log(step) / 2.302585092994046);
  return static_cast<int>(std::clamp(2 + digitsBelowPoint, 0.0, 12.0));
}

}  // namespace

// Both helpers read domain_, which must stay declared first. gridCount runs before decimalsFor and
// refuses the steps that have no usable logarithm.
SolverGrid::SolverGrid(SolverDomain domain)
    : domain_(std::move(domain)), count_(gridCount(domain_)), decimals_(decimalsFor(domain_.step)) {}

double SolverGrid::valueAt(int64_t gridIndex) const {
  const double scale = std::pow(10.0, decimals_);
  return roundHalfAway((domain_.min + static_cast<double>(gridIndex) * domain_.step) * scale) / scale;
}

int64_t SolverGrid::indexOf(double value) const {
  return std::clamp(roundToInt64((value - domain_.min) / domain_.step), int64_t{0}, count_ - 1);
}

OrientedSolverGrid::OrientedSolverGrid(SolverGrid grid, SolverObjective objective)
    : grid_(std::move(grid)), objective_(objective) {}

int64_t OrientedSolverGrid::gridIndexOf(int64_t searchIndex) const {
  // With 151 points, minimising turns search index 1 into grid index 149, and 149 back into 1.
  return objective_ == SolverObjective::maxFeasible ? searchIndex : lastSearchIndex() - searchIndex;
}

double OrientedSolverGrid::valueAt(int64_t searchIndex) const {
  return grid_.valueAt(gridIndexOf(searchIndex));
}

int64_t OrientedSolverGrid::searchIndexOf(double value) const {
  return gridIndexOf(grid_.indexOf(value));
}

}  // namespace kestrova::engine
