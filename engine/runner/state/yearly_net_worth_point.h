#pragma once

#include <cstdint>
#include <string>

#include "engine/base/json.h"

namespace kestrova::engine {

// Only taken by reference: a simulation's results carry these points to the app, which sees no
// runtime entities.
class RunEntities;

// The net worth at the end of one completed period, nominal and in start-of-run money.
struct YearlyNetWorthPoint {
  int64_t year = 0;
  double nominalNetWorth = 0;
  double inflationAdjustedNetWorth = 0;

  // The point of `year` for the runtime entities as they are now: their values summed, a
  // debt's balance taken off, and divided by `inflationIndex` when that is above 0.
  static YearlyNetWorthPoint ofEntities(int64_t year, const RunEntities& entities, double inflationIndex);

  Json toJson() const;
  // Missing or null values read as 0; "year" is cut toward zero. A value that is not a
  // number throws TypeError.
  static YearlyNetWorthPoint fromJson(const Json& json);

  bool operator==(const YearlyNetWorthPoint&) const = default;
};

}  // namespace kestrova::engine
