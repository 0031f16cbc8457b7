/*
 * Learns an effective tax rate from settled years and applies it to an open year's basis to find
 * the cash to hold back.
 */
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

double TaxReserveEstimator::reserveFor(double taxableBasis, double withheld) const {
  if (!std::isfinite(taxableBasis) || taxableBasis <= 0) return 0;
  const double estimate = taxableBasis * rate;
  if (!std::isfinite(estimate)) return 0;
  const double owed = estimate - (std::isfinite(withheld) ? withheld : 0.0);
  // A basis of 50,000 at 22 % with 5,000 withheld owes 6,000, so 6,600 is reserved.
  return owed > 0 ? owed * 1.1 : 0;
}

}  // namespace kestrova::engine
