/*
 * Converts a span to days or months by fixed average factors, without looking at a calendar.
 */
#include "engine/runner/span_length.h"

namespace kestrova::engine {

double spanInDays(const TimeSpan& span) {
  switch (span.unit) {
    case TimeUnit::day: return span.numOfUnits;
    case TimeUnit::month: return span.numOfUnits * daysPerMonth;
    // A quarter of 365 days, so 4 quarters equal one year.
    case TimeUnit::quarter: return span.numOfUnits * 91.25;
    case TimeUnit::year: return span.numOfUnits * 365;
  }
  // Reached only by a unit outside the four cases, whose count is returned unconverted.
  return span.numOfUnits;
}

double spanInMonths(const TimeSpan& span) {
  switch (span.unit) {
    case TimeUnit::day: return span.numOfUnits / daysPerMonth;
    case TimeUnit::month: return span.numOfUnits;
    case TimeUnit::quarter: return span.numOfUnits * 3;
    case TimeUnit::year: return span.numOfUnits * 12;
  }
  return span.numOfUnits;
}

}  // namespace kestrova::engine
