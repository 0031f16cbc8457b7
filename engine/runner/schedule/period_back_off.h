#pragma once

#include "engine/base/date_time.h"
#include "engine/base/frequency.h"

namespace kestrova::engine {

// The start of the period of `frequency` in which `instant` lies: the first day of its year,
// half-year, quarter or month, or the instant less 15, 14, 7 or 1 days for the day-based
// frequencies; oneTime and never give the instant unchanged.
DateTime backOffByFrequency(const DateTime& instant, Frequency frequency);

}  // namespace kestrova::engine
