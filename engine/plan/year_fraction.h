#pragma once

#include <cstdint>

#include "engine/base/date_time.h"

namespace kestrova::engine {

// 366 for leap years of the Gregorian calendar, otherwise 365.
int64_t daysInYear(int64_t year);

// Years from `start` to `end` counted day by day against each calendar year's own length; both
// the first and the last day count, times of day are ignored. 0 when start is not before end.
double yearFractionActualActual(const DateTime& start, const DateTime& end);

}  // namespace kestrova::engine
