/*
 * Narrows the months a scenario may sample to those shared by the datasets it asks for. Each
 * needed dataset must have rows; the CPI range is taken first, and the performance range then
 * stands alone or trims it at either end. A file the scenario does not need is not requested from
 * the folder.
 */
#include "engine/simulation/historical_dataset_extent.h"

#include <optional>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

// CPI dates may fall inside a month: 15 January 1950 becomes 1 January 1950, which compares evenly
// with the performance months.
DateTime monthStartOf(const DateTime& date) {
  return DateTime::utc(date.year(), date.month());
}

}  // namespace

HistoricalDatasetExtent historicalDatasetExtent(const HistoricalDatasetFolder& folder, bool includeBondYield,
                                                bool includeCapitalGrowth, bool includeInflation) {
  std::optional<HistoricalDatasetExtent> extent;
  if (includeInflation) {
    const auto cpi = folder.cpi();
    if (!cpi->hasData()) throw ArgumentError("Historical CPI dataset has no available rows");
    extent = HistoricalDatasetExtent{monthStartOf(*cpi->minDate()), monthStartOf(*cpi->maxDate())};
  }
  if (includeCapitalGrowth || includeBondYield) {
    const auto performance = folder.performance();
    if (!performance->hasRows()) throw ArgumentError("Historical financial performance dataset has no available rows");
    const HistoricalDatasetExtent covered{*performance->minDate(), *performance->maxDate()};
    if (!extent) {
      extent = covered;
    } else {
      // The later start and the earlier end win: 1950-01 to 2023-12 trimmed by 1960-02 to 2024-06
      // leaves 1960-02 to 2023-12.
      if (covered.firstMonth.isAfter(extent->firstMonth)) extent->firstMonth = covered.firstMonth;
      if (covered.lastMonth.isBefore(extent->lastMonth)) extent->lastMonth = covered.lastMonth;
    }
  }
  if (!extent || extent->firstMonth.isAfter(extent->lastMonth)) {
    throw ArgumentError("No historical dataset rows match this scenario");
  }
  return *extent;
}

}  // namespace kestrova::engine
