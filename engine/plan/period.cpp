/*
 * Works out where a projected period ends and writes the period as JSON. The constructor gets the
 * end from calculateEnd, which counts in the calendar unit of the span and builds the result
 * through midnight, so the time of day of the start is dropped.
 */
#include "engine/plan/period.h"

#include <cmath>

#include "engine/base/numbers.h"

namespace kestrova::engine {
namespace {

DateTime midnight(bool utc, int64_t year, int64_t month, int64_t day) {
  return utc ? DateTime::utc(year, month, day) : DateTime::local(year, month, day);
}

}  // namespace

// The end is initialized before the member timeSpan, in declaration order, so it has to be
// computed from the parameter.
Period::Period(DateTime start_, TimeSpan timeSpan_)
    : start(start_), end(calculateEnd(start_, timeSpan_)), timeSpan(timeSpan_) {}

DateTime Period::calculateEnd(const DateTime& start, const TimeSpan& timeSpan) {
  const bool utc = start.isUtc();
  const int64_t year = start.year();
  const int64_t month = start.month();
  const double n = timeSpan.numOfUnits;
  switch (timeSpan.unit) {
    // The day may run past the month's end: January 31 plus 1 asks for day 32, which becomes
    // February 1.
    case TimeUnit::day: return midnight(utc, year, month, toInt64Checked(static_cast<double>(start.day()) + n));
    case TimeUnit::month: {
      // December plus 1 gives t = 13: one year on, month 1. November plus 1 gives t = 12: the year
      // moves on but the remainder is 0, which stands for December of the year before, hence
      // endYear - 1.
      const double t = static_cast<double>(month) + n;
      const int64_t endYear = year + toInt64Checked(std::floor(t / 12));
      const int64_t endMonth = toInt64Checked(std::floor(positiveMod(t, 12.0)));
      return endMonth == 0 ? midnight(utc, endYear - 1, 12, 1) : midnight(utc, endYear, endMonth, 1);
    }
    case TimeUnit::quarter: {
      // Quarters count from 0: February is in quarter 0, plus 1 gives month 4. December gives
      // quarter 4 and month 13, which DateTime carries into January.
      const int64_t quarter = toInt64Checked(static_cast<double>((month - 1) / 3) + n);
      return midnight(utc, year, 3 * quarter + 1, 1);
    }
    case TimeUnit::year: return midnight(utc, year + toInt64Checked(n), 1, 1);
  }
  return start;
}

Json Period::toJson() const {
  Json json = Json::object();
  json["start"] = start.toIso8601String();
  json["end"] = end.toIso8601String();
  json["timeSpan"] = timeSpan.toJson();
  return json;
}

}  // namespace kestrova::engine
