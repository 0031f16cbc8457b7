#pragma once

#include <cstdint>

#include "engine/base/date_time.h"
#include "engine/base/utc_year_span.h"

namespace kestrova::engine {

// The year of `instant` as year() reads it. Runs ask for many instants of one year in a row:
// the UTC year last read on the thread answers for the instants inside it by two comparisons.
// Inline: the flows that ask are hot.
inline int64_t yearOf(const DateTime& instant) {
  if (!instant.isUtc()) return instant.year();
  struct LastYear {
    int64_t year = 0;
    UtcYearSpan span;
  };
  thread_local LastYear last;
  if (last.span.contains(instant.microsecondsSinceEpoch())) return last.year;
  const int64_t year = instant.year();
  last = {.year = year, .span = utcYearSpan(year)};
  return year;
}

}  // namespace kestrova::engine
