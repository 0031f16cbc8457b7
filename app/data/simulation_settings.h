#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/data/historical_investment_combo_setting.h"
#include "app/data/simulation_assumptions_settings.h"
#include "app/data/simulation_investment_allocation_settings.h"
#include "app/data/simulation_settings_modes.h"
#include "engine/base/json.h"
#include "engine/plan/plan_execution_precision.h"
#include "engine/simulation/simulation_request.h"

namespace kestrova::app {

// How the user wants one plan simulated. The defaults are those of a plan without stored
// settings. Values are not range-checked: the simulation's own validation reports bad ones as
// the run's failure. Whether settings changed is told by comparing their JSON texts. No ==: a
// state container holding settings publishes every new value, an equal one too.
struct SimulationSettings {
  std::string planId;
  SimulationMode mode = SimulationMode::random;
  int64_t runCount = 250;
  // None draws fresh randomness for every simulation, so results do not repeat.
  std::optional<int64_t> randomSeed = 42;
  SimulationParallelismMode parallelismMode = SimulationParallelismMode::recommended;
  int64_t parallelism = 4;
  engine::PlanExecutionPrecision executionPrecision = engine::PlanExecutionPrecision::interval(12);
  SimulationInvestmentAllocationMode investmentAllocationMode = SimulationInvestmentAllocationMode::accountSettings;
  std::optional<SimulationInvestmentAllocationSettings> investmentAllocationOverride;
  SimulationAssumptionsSettings assumptions;
  std::vector<HistoricalInvestmentComboSetting> stockInvestmentCombos = defaultStockInvestmentCombos();
  std::vector<HistoricalInvestmentComboSetting> bondInvestmentCombos = defaultBondInvestmentCombos();
  // The least final net worth, in today's money, that counts as a success.
  std::optional<double> terminalNetWorthFloor;

  static std::vector<HistoricalInvestmentComboSetting> defaultStockInvestmentCombos() { return {{"sp500", 1.0}}; }
  static std::vector<HistoricalInvestmentComboSetting> defaultBondInvestmentCombos() { return {{"bond_10y", 1.0}}; }

  // Half the processors less one, at least 1.
  static int64_t recommendedParallelism();
  static int64_t recommendedParallelismFor(int64_t processorCount);

  // Tolerant reader: missing keys, nulls, unknown names, nested values that are not objects and
  // empty combo lists take the defaults. Fails with TypeError for a present value of the wrong
  // kind, and with the precision reader's ArgumentError for a bad precision object.
  static SimulationSettings fromJson(const engine::Json& json);
  // Always writes "randomSeed", null when there is none, so a missing seed survives a round trip.
  engine::Json toJson() const;

  // Replacements for copyWith; an absent value keeps the current one. The plan id, the
  // parallelism and the precision are always kept, and an override mix once set stays set.
  struct Patch {
    std::optional<SimulationMode> mode;
    std::optional<int64_t> runCount;
    std::optional<int64_t> randomSeed;
    bool clearRandomSeed = false;
    std::optional<SimulationInvestmentAllocationMode> investmentAllocationMode;
    std::optional<SimulationInvestmentAllocationSettings> investmentAllocationOverride;
    std::optional<SimulationAssumptionsSettings> assumptions;
    std::optional<std::vector<HistoricalInvestmentComboSetting>> stockInvestmentCombos;
    std::optional<std::vector<HistoricalInvestmentComboSetting>> bondInvestmentCombos;
    std::optional<double> terminalNetWorthFloor;
    bool clearTerminalNetWorthFloor = false;
  };
  // A clear flag wins over a value given with it.
  SimulationSettings copyWith(const Patch& patch) const;

  // The engine's request for these settings, run with the recommended parallelism of this
  // machine.
  engine::SimulationRequest toSimulationRequest() const;
};

}  // namespace kestrova::app
