#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/plan/financial_assumption_generator.h"
#include "engine/simulation/historical_cpi_dataset.h"
#include "engine/simulation/historical_dataset_folder.h"
#include "engine/simulation/historical_window_mapping.h"

namespace kestrova::engine {

// Inflation read from the CPI changes of the months a run's resampled path samples. A period's
// rate is the CPI growth over the path months of its window, annualised over those months; its
// index is the CPI growth from the end of path month 0 to the month end nearest the date, so
// that the last moment of a plan year counts its twelve months. Like the return
// generators it follows the path's months everywhere, also past the end of the CPI data.
//
// Belongs to one run on one thread: it shares the path's lookup hint and keeps a cache.
class HistoricalInflationGenerator final : public FinancialAssumptionGenerator {
 public:
  // Reads the folder's CPI file (its errors stop the construction).
  HistoricalInflationGenerator(std::shared_ptr<HistoricalPath> path, const DateTime& startDate,
                               const HistoricalDatasetFolder& folder);

  // ArgumentError naming "timeSpan" ("Time span must be positive") for a span of no length; the
  // CPI look-up's StateError for a month without data.
  FinancialAssumption generate(const DateTime& date, const TimeSpan& timeSpan) override;
  AssumptionKind assumptionType() const override { return AssumptionKind::inflation; }

 private:
  struct CacheKey {
    int64_t dateMicros;
    TimeUnit unit;
    int64_t scaledUnits;  // numOfUnits * 1e9, rounded
    bool operator==(const CacheKey&) const = default;
  };
  struct CacheKeyHash {
    size_t operator()(const CacheKey& key) const;
  };

  FinancialAssumption compute(const DateTime& date, const TimeSpan& timeSpan) const;

  HistoricalWindowMapping mapping_;
  std::shared_ptr<const CpiDataset> cpi_;
  std::unordered_map<CacheKey, FinancialAssumption, CacheKeyHash> cache_;
};

}  // namespace kestrova::engine
