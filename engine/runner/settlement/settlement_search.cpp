/*
 * Searches for the estimate that equals the tax of its own funding, with beginPass and settlesWith
 * called in turn until either ends it.
 */
#include "engine/runner/settlement/settlement_search.h"

#include <cmath>

namespace kestrova::engine {

SettlementSearch SettlementSearch::from(double firstLiability, double withholding) {
  return {.estimate = firstLiability,
          .previousEstimate = withholding,
          .previousResidual = firstLiability - withholding,
          .liability = firstLiability};
}

bool SettlementSearch::beginPass() {
  if (iteration <= maxIterations) return true;
  // settlingOnCover allows the covering pass once; a further call ends the search.
  if (!coveringEstimate || settlingOnCover) return false;
  settlingOnCover = true;
  estimate = *coveringEstimate;
  return true;
}

bool SettlementSearch::settlesWith(double recomputed) {
  liability = recomputed;
  if (std::round(recomputed * 100) == std::round(estimate * 100) || settlingOnCover) return true;
  if (recomputed < estimate && (!coveringEstimate || estimate < *coveringEstimate)) coveringEstimate = estimate;

  const double residual = recomputed - estimate;
  const double slope = residual - previousResidual;
  double next = recomputed;
  if (std::abs(slope) > 1e-12) {
    // From 400 with residual 600 to 1000 with residual 250, the slope is -350 and next is 1000 +
    // 600 * 250 / 350, about 1428.57.
    next = estimate - (estimate - previousEstimate) * residual / slope;
    if (!std::isfinite(next) || next < 0) next = recomputed;
  }
  previousEstimate = estimate;
  previousResidual = residual;
  estimate = next;
  ++iteration;
  return false;
}

}  // namespace kestrova::engine
