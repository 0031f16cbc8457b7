#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/simulation/historical_performance_dataset.h"
#include "engine/simulation/investment_combo.h"

namespace kestrova::engine {

// The monthly growth factors of one mix of return columns over the months of a performance
// dataset, kept as prefix sums so that the product over any range of months costs one
// subtraction. Entry k + 1 of each array covers the months first to first + k; entry 0 is 0.
struct WeightedMonthlyGrowthIndex {
  int64_t firstMonthIndex = 0;
  int64_t lastMonthIndex = -1;
  std::vector<double> logSums;          // of ln |factor| over the months whose factor is not 0
  std::vector<int64_t> zeroCounts;      // of months whose factor is exactly 0
  std::vector<int64_t> negativeCounts;  // of months whose factor is negative

  // A month's factor is 1 plus the weighted sum of the combos' values that month; a combo whose
  // column has no value that month (or no such column) adds nothing. StateError "Historical
  // financial performance dataset is empty" for a dataset without rows.
  static WeightedMonthlyGrowthIndex build(const FinancialPerformanceDataset& dataset,
                                          std::span<const InvestmentCombo> combos);

  // The product of the factors of the months start to end, both included; months outside the
  // dataset count as 1, and an empty range gives 1.
  double cumulativeGrowthFactor(int64_t start, int64_t end) const;
};

}  // namespace kestrova::engine
