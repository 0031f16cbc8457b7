/*
 * Stores one mix's monthly growth factors as running sums of logarithms, which turns the product
 * over a range into a subtraction and an exponential. A logarithm carries neither a zero nor a
 * sign, so build counts zero and negative months separately and cumulativeGrowthFactor puts both
 * back.
 */
#include "engine/simulation/historical_growth_index.h"

#include <algorithm>
#include <cmath>

#include "engine/base/errors.h"

namespace kestrova::engine {

WeightedMonthlyGrowthIndex WeightedMonthlyGrowthIndex::build(const FinancialPerformanceDataset& dataset,
                                                             std::span<const InvestmentCombo> combos) {
  if (!dataset.hasRows()) throw StateError("Historical financial performance dataset is empty");
  struct WeightedSeries {
    double weight;
    const std::vector<std::optional<double>>* values;
  };
  std::vector<WeightedSeries> series;
  for (const InvestmentCombo& combo : combos) series.push_back({combo.weight, dataset.series(combo.columnName)});

  WeightedMonthlyGrowthIndex index{dataset.firstMonthIndex(), dataset.lastMonthIndex(), {0.0}, {0}, {0}};
  const size_t monthCount = index.lastMonthIndex - index.firstMonthIndex + 1;
  for (size_t month = 0; month < monthCount; ++month) {
    double weightedReturn = 0;
    for (const WeightedSeries& item : series) {
      if (item.values != nullptr && (*item.values)[month]) weightedReturn += item.weight * *(*item.values)[month];
    }
    const double factor = 1 + weightedReturn;
    // ln 0 is minus infinity and would turn differences of later entries into NaN, so a zero month
    // adds 0 here and is marked only in zeroCounts.
    index.logSums.push_back(index.logSums.back() + (factor == 0 ? 0.0 : std::log(std::fabs(factor))));
    index.zeroCounts.push_back(index.zeroCounts.back() + (factor == 0 ? 1 : 0));
    index.negativeCounts.push_back(index.negativeCounts.back() + (factor < 0 ? 1 : 0));
  }
  return index;
}

double WeightedMonthlyGrowthIndex::cumulativeGrowthFactor(int64_t start, int64_t end) const {
  start = std::max(start, firstMonthIndex);
  end = std::min(end, lastMonthIndex);
  if (end < start) return 1;
  const size_t i = start - firstMonthIndex;
  const size_t j = end - firstMonthIndex + 1;
  if (zeroCounts[j] > zeroCounts[i]) return 0;
  const double magnitude = std::exp(logSums[j] - logSums[i]);
  // Factors -0.5 and -2 have logarithms that cancel, giving magnitude 1; two negative months are
  // an even number, so the result is +1.
  return (negativeCounts[j] - negativeCounts[i]) % 2 == 1 ? -magnitude : magnitude;
}

}  // namespace kestrova::engine
