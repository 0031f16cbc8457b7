/*
 * Counts by calendar year and month alone, ignoring days, so January 31 to February 1 gives 2.
 */
#include "engine/simulation/elapsed_months_inclusive.h"

namespace kestrova::engine {

int64_t elapsedMonthsInclusive(const DateTime& from, const DateTime& to) {
  const auto start = from.calendarDate();
  const auto end = to.calendarDate();
  const int64_t months = (end.year - start.year) * 12 + end.month - start.month;
  return months < 0 ? 0 : months + 1;
}

}  // namespace kestrova::engine
