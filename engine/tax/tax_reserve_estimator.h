#pragma once

namespace kestrova::engine {

// The effective tax rate a run holds back for tax not yet settled. It starts at 22 % and follows
// the latest settled year with a positive taxable basis.
struct TaxReserveEstimator {
  double rate = 0.22;
  bool settled = false;

  // Takes tax / basis, limited to [0, 0.6], as the new rate. Ignored unless both are finite,
  // the basis is above 0 and the tax is not negative.
  void recordSettledYear(double taxableBasis, double settledTax);
  // The tax still owed on `taxableBasis` at the rate beyond `withheld`, plus a tenth for
  // safety; 0 for a basis that is not positive and finite.
  double reserveFor(double taxableBasis, double withheld) const;
};

}  // namespace kestrova::engine
