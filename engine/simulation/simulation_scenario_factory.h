#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "engine/plan/financial_plan.h"
#include "engine/simulation/historical_dataset_folder.h"
#include "engine/simulation/simulation_diagnostic_log.h"
#include "engine/simulation/simulation_run_assignment.h"
#include "engine/simulation/simulation_scenario.h"

namespace kestrova::engine {

// Makes one SimulationRunAssignment per run of a scenario: no seed for deterministic runs, base + i * stride
// for seeded random runs, and for resampled history a seed per run and the dataset window the
// bootstrap samples. Holds nothing but where its diagnostic lines go.
class SimulationScenarioFactory {
 public:
  explicit SimulationScenarioFactory(SimulationDiagnosticLog log = {}) : log_(std::move(log)) {}

  // The assignments of the selected runs (all runs without a subset), in ascending run index, each
  // with the seed it has in the full scenario. `plan` is the plan as the runs see it (its runtime
  // horizon); `datasets` is read only for resampled history, for the months its datasets share.
  // Throws ArgumentError with the message of the first broken rule. A random scenario whose base
  // seed would push a run's seed beyond 63 bits runs unseeded and says so on the log, under the
  // logger name "SimulationScenarioFactory".
  std::vector<SimulationRunAssignment> buildRunAssignments(std::optional<int64_t> baseSeed, const FinancialPlan& plan,
                                                           const std::optional<std::set<int64_t>>& runIndexSubset,
                                                           const SimulationScenario& scenario,
                                                           const HistoricalDatasetFolder& datasets) const;

 private:
  std::vector<SimulationRunAssignment> buildRandomRuns(std::optional<int64_t> baseSeed,
                                                       const std::optional<std::set<int64_t>>& runIndexSubset,
                                                       const SimulationScenario& scenario) const;
  // Whether seeds from a random scenario's base stay within 63 bits; logs why not.
  bool keepsRandomBaseSeed(int64_t baseSeed, int64_t runCount) const;

  SimulationDiagnosticLog log_;
};

}  // namespace kestrova::engine
