#pragma once

#include <memory>
#include <string>

#include "app/reactive/providers.h"
#include "app/shaping/yearly_percentile_series.h"

namespace kestrova::app {

using YearlyPercentileSeriesPtr = std::shared_ptr<const YearlyPercentileSeries>;

// The spread of net worth across the runs of the plan's published simulation, year by year;
// null while there is no result with yearly data. Computed on a one-shot worker, and again only
// when the runs' yearly data change.
extern const reactive::Family<reactive::FutureProvider<YearlyPercentileSeriesPtr>, std::string>
    yearlyPercentileSeriesProvider;

}  // namespace kestrova::app
