/*
 * Connects the solver's runner interface to the simulation engine: each run builds fresh options
 * from the two directories fixed at construction and the user context of the call.
 */
#include "engine/solver/solver_simulation_runner.h"

namespace kestrova::engine {

EngineSolverSimulationRunner::EngineSolverSimulationRunner(const SimulationEngine& engine,
                                                           std::optional<std::string> taxRulePackBaseDirectory,
                                                           std::optional<std::string> historicalDatasetBaseDirectory)
    : engine_(engine),
      taxRulePackBaseDirectory_(std::move(taxRulePackBaseDirectory)),
      historicalDatasetBaseDirectory_(std::move(historicalDatasetBaseDirectory)) {}

SimulationMetrics EngineSolverSimulationRunner::run(const CurrentFinancialState& state, const FinancialPlanPtr& plan,
                                                    const SimulationRequest& request,
                                                    const std::optional<UserAccountContext>& userContext) {
  SimulationRunOptions options;
  options.household = userContext;
  options.taxRulePackBaseDirectory = taxRulePackBaseDirectory_;
  options.historicalDatasetBaseDirectory = historicalDatasetBaseDirectory_;
  // The engine takes the plan before the state, the reverse of this method's own order. Only the
  // metrics are kept from the result.
  return engine_.run(plan, state, request, options).metrics;
}

}  // namespace kestrova::engine
