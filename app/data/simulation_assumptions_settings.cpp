/*
 * Fills the assumptions from a stored document and writes them in two forms, one for storage and
 * one for the engine. Reading settles the bond yield first, because the bond interest yield may be
 * derived from its mean. Both writers use the same keys; they differ in that the engine form gives
 * each random rate its bounds.
 */
#include "app/data/simulation_assumptions_settings.h"

#include <string_view>

#include "engine/base/json_read.h"

namespace kestrova::app {

using engine::Json;

namespace {

// An object replaces the fallback whole, not field by field: {"mean": 0.04} reads with a deviation
// of 0, not with the fallback's deviation.
RandomRateSettings readRate(const Json& json, std::string_view key, const RandomRateSettings& fallback) {
  const Json* value = engine::jsonread::find(json, key);
  return value && value->is_object() ? RandomRateSettings::fromJson(*value) : fallback;
}

}  // namespace

SimulationAssumptionsSettings SimulationAssumptionsSettings::fromJson(const Json& json) {
  const SimulationAssumptionsSettings defaults;
  SimulationAssumptionsSettings settings;
  settings.bondYield = readRate(json, "bondYield", defaults.bondYield);
  settings.cashInterestRate =
      engine::jsonread::optionalNumber(json, "cashInterestRate").value_or(defaults.cashInterestRate);
  settings.dividendYield = engine::jsonread::optionalNumber(json, "dividendYield").value_or(defaults.dividendYield);
  settings.capitalGrowthRate = readRate(json, "capitalGrowthRate", defaults.capitalGrowthRate);
  // Read from the settings just filled, so this must come after bondYield. A document with neither
  // bond field gets 0.05, the default bond yield's mean, and not the member default of 0.035; a
  // mean of -0.02 gives 0.
  const double bondMean = settings.bondYield.mean;
  settings.bondInterestYield =
      engine::jsonread::optionalNumber(json, "bondInterestYield").value_or(bondMean < 0 ? 0.0 : bondMean);
  settings.inflation = readRate(json, "inflation", defaults.inflation);
  return settings;
}

Json SimulationAssumptionsSettings::toJson() const {
  return {{"cashInterestRate", cashInterestRate},
          {"dividendYield", dividendYield},
          {"capitalGrowthRate", capitalGrowthRate.toJson()},
          {"bondYield", bondYield.toJson()},
          {"bondInterestYield", bondInterestYield},
          {"inflation", inflation.toJson()}};
}

// Growth with its default mean and deviation is bounded at about -0.398 and 0.883 on the log
// scale, while the bond yield's defaults give plain bounds of 0.05 ± 0.285, that is -0.235 and
// 0.335.
Json SimulationAssumptionsSettings::toEngineOverrides() const {
  return {{"cashInterestRate", cashInterestRate},
          {"dividendYield", dividendYield},
          {"capitalGrowthRate", capitalGrowthRate.toEngineJson(/*compoundAnnualGrowth=*/true)},
          {"bondYield", bondYield.toEngineJson()},
          {"bondInterestYield", bondInterestYield},
          {"inflation", inflation.toEngineJson()}};
}

}  // namespace kestrova::app
