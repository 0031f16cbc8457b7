#include "engine/tax/tax_reserve_estimator.h"

#include <cmath>

#include "engine/base/numbers.h"

namespace kestrova::engine {

void TaxReserveEstimator::recordSettledYear(double taxableBasis, double settledTax) {
  if (!std::isfinite(taxableBasis) || !std::isfinite(settledTax)) return;
  if (taxableBasis <= 0 || settledTax < 0) return;
  // Adding 0.0 turns a zero tax's -0.0 quotient into 0.0.
  rate = clampChecked(settledTax / taxableBasis, 0.0, 0.6) + 0.0;
  settled = true;
}

}  // namespace kestrova::engine
