#pragma once

#include <cstdint>

#include "engine/base/date_time.h"
#include "engine/base/utc_year_span.h"

namespace kestrova::engine {

// The year of an instant as DateTime::year() reads it. Runs ask for many instants of one year in
// a row: the UTC year read last answers for the instants inside it by two comparisons, in any
// order. Each run keeps its own. Inline: the flows that ask are hot.
class RememberedYear {
 public:
  int64_t yearOf(const DateTime& instant) {
    if (!instant.isUtc()) return instant.year();
    if (span_.contains(instant.microsecondsSinceEpoch())) return year_;
    year_ = instant.year();
    span_ = utcYearSpan(year_);
    return year_;
  }

 private:
  int64_t year_ = 0;
  UtcYearSpan span_;
};

}  // namespace kestrova::engine
