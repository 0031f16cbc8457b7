#pragma once

#include <cstdint>

#include "engine/base/date_time.h"

namespace kestrova::engine {

// The calendar months from `from`'s month through `to`'s, both counted, each read in its own
// zone: 1 within one month, 12 from January to December; 0 when `to`'s month is earlier.
int64_t elapsedMonthsInclusive(const DateTime& from, const DateTime& to);

}  // namespace kestrova::engine
