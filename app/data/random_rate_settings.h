#pragma once

#include "engine/base/json.h"

namespace kestrova::app {

// A yearly rate drawn at random around its mean, as fractions per year.
struct RandomRateSettings {
  double mean = 0;
  double stdDev = 0;

  // Tolerant reader: a missing or null "mean" is 0; the deviation is "stdDev" when it is a
  // number, else the square root of a numeric "variance", else 0. TypeError for a "mean" that
  // is not a number.
  static RandomRateSettings fromJson(const engine::Json& json);
  // {"mean", "stdDev"}.
  engine::Json toJson() const;
  // The engine's random generator document, bounded three deviations either side of the mean.
  // Compound growth takes the bounds on the log scale, so the lower bound stays above -1.
  engine::Json toEngineJson(bool compoundAnnualGrowth = false) const;
};

}  // namespace kestrova::app
