#pragma once

#include <cstdint>

#include "engine/base/civil_days.h"
#include "engine/base/date_time.h"

namespace kestrova::engine {

// The year of `instant` as year() reads it. Runs ask for many instants of one year in a row:
// the UTC year last read on the thread answers for the instants inside it by two comparisons.
// Inline: the flows that ask are hot.
inline int64_t yearOf(const DateTime& instant) {
  if (!instant.isUtc()) return instant.year();
  struct YearRange {
    int64_t year = 0;
    int64_t startMicros = 0;
    int64_t endMicros = 0;
  };
  thread_local YearRange last;
  const int64_t micros = instant.microsecondsSinceEpoch();
  if (micros >= last.startMicros && micros < last.endMicros) return last.year;
  const int64_t year = instant.year();
  last = {.year = year,
          .startMicros = civil::daysFromDate(year, 1, 1) * DateTime::microsecondsPerDay,
          .endMicros = civil::daysFromDate(year + 1, 1, 1) * DateTime::microsecondsPerDay};
  return year;
}

}  // namespace kestrova::engine
