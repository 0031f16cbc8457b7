/*
 * Reads, writes and translates one random yearly rate. A stored document enters through fromJson,
 * where either of two fields may give the deviation; toJson writes back only the deviation, and
 * toEngineJson adds the bounds derived from it.
 */
#include "app/data/random_rate_settings.h"

#include <cmath>
#include <optional>

#include "engine/base/json_read.h"

namespace kestrova::app {

using engine::Json;

namespace {

constexpr double boundInDeviations = 3;

double readStdDev(const Json& json) {
  if (const Json* stdDev = engine::jsonread::find(json, "stdDev"); stdDev && stdDev->is_number()) {
    return engine::jsonread::toDouble(*stdDev);
  }
  // A variance is the square of the deviation, so 0.04 reads as 0.2.
  if (const Json* variance = engine::jsonread::find(json, "variance"); variance && variance->is_number()) {
    return std::sqrt(engine::jsonread::toDouble(*variance));
  }
  return 0;
}

}  // namespace

RandomRateSettings RandomRateSettings::fromJson(const Json& json) {
  return {.mean = engine::jsonread::optionalNumber(json, "mean").value_or(0), .stdDev = readStdDev(json)};
}

Json RandomRateSettings::toJson() const {
  return {{"mean", mean}, {"stdDev", stdDev}};
}

Json RandomRateSettings::toEngineJson(bool compoundAnnualGrowth) const {
  const double spread = boundInDeviations * stdDev;
  double minAnnualRate = mean - spread;
  double maxAnnualRate = mean + spread;
  if (compoundAnnualGrowth) {
    // With mean 0.065 and deviation 0.19 the spread is 0.57, so the bounds are 1.065 * e^-0.57 -
    // 1, about -0.398, and 1.065 * e^0.57 - 1, about 0.883. The logarithm is finite only for a
    // mean above -1.
    const double logGrowth = std::log(1 + mean);
    minAnnualRate = std::exp(logGrowth - spread) - 1;
    maxAnnualRate = std::exp(logGrowth + spread) - 1;
  }
  return {{"type", "random"},
          {"params",
           {{"mean", mean}, {"stdDev", stdDev}, {"minAnnualRate", minAnnualRate}, {"maxAnnualRate", maxAnnualRate}}}};
}

}  // namespace kestrova::app
