#pragma once

#include "app/data/random_rate_settings.h"
#include "engine/base/json.h"

namespace kestrova::app {

// The market and inflation assumptions of a random-rate simulation, as fractions per year.
// Resampled history takes only the bond interest yield from here.
struct SimulationAssumptionsSettings {
  double cashInterestRate = 0.03;
  double dividendYield = 0.035;
  RandomRateSettings capitalGrowthRate{.mean = 0.065, .stdDev = 0.19};
  RandomRateSettings bondYield{.mean = 0.05, .stdDev = 0.095};
  double bondInterestYield = 0.035;
  RandomRateSettings inflation{.mean = 0.03, .stdDev = 0.04};

  // Tolerant reader: a rate that is not an object and a missing or null number take the
  // defaults above, except that a missing bond interest yield follows the bond yield's mean
  // (0 when that is negative). TypeError for a number field holding another kind of value.
  static SimulationAssumptionsSettings fromJson(const engine::Json& json);
  // {"cashInterestRate", "dividendYield", "capitalGrowthRate", "bondYield", "bondInterestYield",
  // "inflation"}.
  engine::Json toJson() const;
  // The engine's assumption overrides in the order of toJson; only capital growth compounds.
  engine::Json toEngineOverrides() const;
};

}  // namespace kestrova::app
