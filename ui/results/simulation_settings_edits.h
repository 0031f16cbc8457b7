#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "app/data/simulation_settings.h"
#include "engine/base/ordered_map.h"
#include "engine/state/current_financial_state.h"

namespace kestrova::ui {

// What a field's committed text does to the settings: new settings to save, nothing (the value
// is not acceptable or equals the stored one), or a refusal the field tells the user about.
struct SettingsEdit {
  std::optional<app::SimulationSettings> settings;
  QString error;
};

// A fraction as percentage points without trailing zeros: 0.065 gives "6.5", 0.03 "3".
QString percentPointsText(double fraction);
// The trimmed text as a percentage, as a fraction; none when empty or not a number.
std::optional<double> parsePercent(const QString& text);

// Empty clears the floor; otherwise an amount of at least 0.
SettingsEdit editTerminalNetWorthFloor(const app::SimulationSettings& settings, const QString& text);
// A whole number from 1 up to the engine's largest run count, for which a stored seed still fits.
SettingsEdit editRunCount(const app::SimulationSettings& settings, const QString& text);
// Empty clears the seed; otherwise a 64-bit whole number whose runs' seeds all fit.
SettingsEdit editRandomSeed(const app::SimulationSettings& settings, const QString& text);

enum class RateField {
  inflationMean,
  inflationStdDev,
  cashInterestRate,
  capitalGrowthMean,
  capitalGrowthStdDev,
  dividendYield,
  bondYieldMean,
  bondYieldStdDev,
  bondInterestYield,
};
// Means and yields take any number; deviations and the bond interest yield at least 0.
std::optional<app::SimulationSettings> editRate(const app::SimulationSettings& settings, RateField field,
                                                const QString& text);
double rateValue(const app::SimulationAssumptionsSettings& assumptions, RateField field);

// The override the accounts suggest: their stock, bond and cash fractions weighted by balance,
// over the summary accounts with a positive balance; 60 / 30 / 10 without any.
app::SimulationInvestmentAllocationSettings seededAllocationOverride(const engine::CurrentFinancialState* state);

// (1 + price growth) × (1 + dividend yield / 4)^4 − 1.
double impliedTotalGrowth(const app::SimulationAssumptionsSettings& assumptions);
// A fraction as "6.5%".
QString summaryPercent(double fraction);
// "Account settings", or "Stock 60% / Bond 30% / Cash 10%" for the override.
QString investmentAllocationSummaryValue(const app::SimulationSettings& settings);
QString simulationRunSummaryLine(const app::SimulationSettings& settings);

// One weight of the historical mix.
struct MixEntry {
  std::string key;
  QString label;
  QString tooltip;
};
using MixValues = engine::OrderedMap<std::string, double>;

// The fixed entries, then one for each stored column that none of them stands for.
std::vector<MixEntry> stockMixEntries(const app::SimulationSettings& settings);
std::vector<MixEntry> bondMixEntries(const app::SimulationSettings& settings);
// The stored weights in percent under the entries' keys; a size group shows under its entry only
// while its columns share one weight.
MixValues stockMixValues(const app::SimulationSettings& settings);
MixValues bondMixValues(const app::SimulationSettings& settings);
// The combos of reported percentages that total 100 (within 0.5), in entry order; none otherwise
// or when empty. A size group's share is split equally over its columns.
std::optional<std::vector<app::HistoricalInvestmentComboSetting>> mixCombosFrom(const std::vector<MixEntry>& entries,
                                                                                const MixValues& values);

}  // namespace kestrova::ui
