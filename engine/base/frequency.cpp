/*
 * Looks up a recurrence's bucket width in months by a switch over every enumerator.
 */
#include "engine/base/frequency.h"

namespace kestrova::engine {

std::optional<int64_t> monthsSpanned(Frequency frequency) {
  switch (frequency) {
    case Frequency::annual: return 12;
    case Frequency::semiAnnual: return 6;
    case Frequency::quarterly: return 3;
    case Frequency::monthly:
    case Frequency::semiMonthly:
    case Frequency::biWeekly:
    case Frequency::weekly:
    case Frequency::daily: return 1;
    case Frequency::oneTime:
    case Frequency::never: return std::nullopt;
  }
  // Reached only by a value that is no enumerator, since every case returns.
  return std::nullopt;
}

}  // namespace kestrova::engine
