#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/simulation/historical_performance_dataset.h"

namespace kestrova::engine {

// The performance dataset's column of annual stock-market dividend yields, one value a month.
inline constexpr std::string_view dividendYieldColumn = "sp500_dividend_yield";

// Prefix sums of the monthly dividend yields over the months of a performance dataset, so that the
// mean over any range of months costs one subtraction. Entry k + 1 covers the months first to
// first + k; entry 0 is 0. The empty index (no rows, no column or no value in it) covers no month.
struct MonthlyDividendYieldIndex {
  int64_t firstMonthIndex = 0;
  int64_t lastMonthIndex = -1;
  std::vector<double> sums;     // of the values, a month without one adding 0
  std::vector<int64_t> counts;  // of the months with a value

  struct Aggregate {
    int64_t count = 0;
    double sum = 0;
  };

  static MonthlyDividendYieldIndex build(const FinancialPerformanceDataset& dataset);

  // The number and the sum of the values of the months start to end, both included.
  Aggregate aggregate(int64_t start, int64_t end) const;
};

}  // namespace kestrova::engine
