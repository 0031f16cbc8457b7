#pragma once

#include <cstdint>

#include "engine/base/date_time.h"
#include "engine/plan/time_span.h"

namespace kestrova::engine {

// Whole days from the first accrual day of `from` through the day of `to`, both counted. The
// first accrual day is the date of `from`, or the next date when `from` is past midnight (the
// microseconds are not looked at). Not above 0 when `to` lies before that day.
int64_t accrualDays(const DateTime& from, const DateTime& to);

// The year span over which a holding accrues from `from` to `to`: the accrual days over 365,
// at most one whole year within one calendar year, 0 when `from` is not before `to`.
TimeSpan computeYearFractionSpan(const DateTime& from, const DateTime& to);

}  // namespace kestrova::engine
