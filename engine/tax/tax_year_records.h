#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/tax/taxable_record.h"
#include "engine/tax/taxable_sum.h"

namespace kestrova::engine {

// An amount a calculator passes over as nothing: 0, or within 1e-9 of it.
inline bool isNegligibleTaxAmount(double amount) {
  return amount == 0 || std::abs(amount) < 1e-9;
}

// A year's taxable records as its settlement hands them to the year's calculator: the sums kept
// one by one in arrival order, the bucket sums in order of first arrival, and the year's running
// totals.
struct TaxYearRecords {
  static constexpr size_t kNoPlace = SIZE_MAX;

  std::span<const TaxableSum> looseSums;
  std::span<const TaxableSum> bucketSums;
  // The loose sum of the counting dividends a year without texts folds as they come; kNoPlace
  // when there is none. Such a year names no dividend.
  size_t foldedDividendsPlace = kNoPlace;
  // Those dividends without the negligible ones, summed in arrival order; whether there was any.
  double foldedDividends = 0;
  bool hasFoldedDividends = false;
  // Taxable distributions out of tax-deferred accounts, and the part that owes the
  // early-distribution tax.
  double retirementDistributions = 0;
  double earlyDistributions = 0;

  // The loose records, then the bucket records.
  std::vector<TaxableRecord> records() const;
};

}  // namespace kestrova::engine
