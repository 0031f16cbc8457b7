#pragma once

#include <cstdint>

#include "engine/base/date_time.h"
#include "engine/plan/time_span.h"

namespace kestrova::engine {

// A period a generator is asked about, its end and its length, by value: what a generator's memo
// of its last answer is keyed by.
struct AskedPeriod {
  int64_t endMicros;
  bool endIsUtc;
  TimeUnit unit;
  double numOfUnits;

  static AskedPeriod of(const DateTime& end, const TimeSpan& span) {
    return {.endMicros = end.microsecondsSinceEpoch(),
            .endIsUtc = end.isUtc(),
            .unit = span.unit,
            .numOfUnits = span.numOfUnits};
  }

  bool operator==(const AskedPeriod&) const = default;
};

}  // namespace kestrova::engine
