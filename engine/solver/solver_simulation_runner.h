/*
 * Declares the interface through which a candidate is simulated, and its implementation on the
 * engine. The implementation holds only a reference to the engine and two optional directories,
 * which stay the same for every run, while state, plan, request and user context arrive with each
 * call.
 */
#pragma once

#include <optional>
#include <string>

#include "engine/plan/financial_plan.h"
#include "engine/simulation/simulation_engine.h"
#include "engine/simulation/simulation_metrics.h"
#include "engine/simulation/simulation_request.h"
#include "engine/state/current_financial_state.h"
#include "engine/state/user_account_context.h"

namespace kestrova::engine {

// Runs one candidate's simulation.
class SolverSimulationRunner {
 public:
  // Virtual so that a runner can be deleted through a pointer to this interface.
  virtual ~SolverSimulationRunner() = default;

  virtual SimulationMetrics run(const CurrentFinancialState& state, const FinancialPlanPtr& plan,
                                const SimulationRequest& request,
                                const std::optional<UserAccountContext>& userContext) = 0;
};

// The runner on the simulation engine, which shares its parsed datasets and rule packs across
// candidates.
class EngineSolverSimulationRunner final : public SolverSimulationRunner {
 public:
  // `engine` must outlive the runner.
  EngineSolverSimulationRunner(const SimulationEngine& engine, std::optional<std::string> taxRulePackBaseDirectory,
                               std::optional<std::string> historicalDatasetBaseDirectory);

  SimulationMetrics run(const CurrentFinancialState& state, const FinancialPlanPtr& plan,
                        const SimulationRequest& request,
                        const std::optional<UserAccountContext>& userContext) override;

 private:
  const SimulationEngine& engine_;
  // Both directories are handed to the engine's options as they are, including when absent.
  std::optional<std::string> taxRulePackBaseDirectory_;
  std::optional<std::string> historicalDatasetBaseDirectory_;
};

}  // namespace kestrova::engine
