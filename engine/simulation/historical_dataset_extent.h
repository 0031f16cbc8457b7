#pragma once

#include "engine/base/date_time.h"
#include "engine/simulation/historical_dataset_folder.h"

namespace kestrova::engine {

// The first and the last month (first days, UTC) that a scenario may sample.
struct HistoricalDatasetExtent {
  DateTime firstMonth;
  DateTime lastMonth;
};

// The months that every dataset the scenario needs covers: the CPI with inflation, the
// performance file with capital growth or bond yield. ArgumentError "Historical CPI dataset has no
// available rows", "Historical financial performance dataset has no available rows", or "No
// historical dataset rows match this scenario" when nothing is needed or the ranges do not meet.
HistoricalDatasetExtent historicalDatasetExtent(const HistoricalDatasetFolder& folder, bool includeBondYield,
                                                bool includeCapitalGrowth, bool includeInflation);

}  // namespace kestrova::engine
