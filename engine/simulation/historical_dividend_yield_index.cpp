/*
 * Accumulates the monthly dividend yields into running sums and counts once, so that a range of
 * months is answered by subtracting two entries.
 */
#include "engine/simulation/historical_dividend_yield_index.h"

#include <algorithm>

namespace kestrova::engine {

MonthlyDividendYieldIndex MonthlyDividendYieldIndex::build(const FinancialPerformanceDataset& dataset) {
  if (!dataset.hasValues(dividendYieldColumn)) return {};
  MonthlyDividendYieldIndex index{dataset.firstMonthIndex(), dataset.lastMonthIndex(), {0.0}, {0}};
  for (const std::optional<double>& value : *dataset.series(dividendYieldColumn)) {
    index.sums.push_back(index.sums.back() + value.value_or(0.0));
    // A month without a value is not counted, so it cannot lower a mean.
    index.counts.push_back(index.counts.back() + (value ? 1 : 0));
  }
  return index;
}

MonthlyDividendYieldIndex::Aggregate MonthlyDividendYieldIndex::aggregate(int64_t start, int64_t end) const {
  start = std::max(start, firstMonthIndex);
  end = std::min(end, lastMonthIndex);
  // The empty index clamps end to -1, so its empty vectors are not read here.
  if (end < start) return {};
  const size_t i = start - firstMonthIndex;
  const size_t j = end - firstMonthIndex + 1;
  return {counts[j] - counts[i], sums[j] - sums[i]};
}

}  // namespace kestrova::engine
