#pragma once

#include <cstdint>

#include "engine/base/civil_days.h"
#include "engine/base/date_time.h"

namespace kestrova::engine {

// The instants of one calendar year in UTC, as microseconds since the epoch, end excluded. Runs
// place many instants of one year in a row: two comparisons answer without reading a calendar.
// The empty default holds none.
struct UtcYearSpan {
  int64_t startMicros = 0;
  int64_t endMicros = 0;

  bool contains(int64_t micros) const { return startMicros <= micros && micros < endMicros; }
};

// Counted in days rather than built as instants: the last year the range of instants holds ends
// beyond it.
inline UtcYearSpan utcYearSpan(int64_t year) {
  return {.startMicros = civil::daysFromDate(year, 1, 1) * DateTime::microsecondsPerDay,
          .endMicros = civil::daysFromDate(year + 1, 1, 1) * DateTime::microsecondsPerDay};
}

}  // namespace kestrova::engine
