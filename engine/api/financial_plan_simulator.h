#pragma once

#include <optional>
#include <string>

#include "engine/plan/financial_plan.h"
#include "engine/simulation/simulation_engine.h"
#include "engine/simulation/simulation_request.h"
#include "engine/simulation/simulation_result.h"
#include "engine/state/current_financial_state.h"

namespace kestrova::engine {

// The engine's door for a simulation: hands the request to its simulation engine. Holds no
// mutable state; one simulator may be used from any thread.
class FinancialPlanSimulator {
 public:
  // The simulator of the default engine.
  FinancialPlanSimulator() : engine_(SimulationEngine::defaultEngine()) {}
  // `engine` must outlive the simulator.
  explicit FinancialPlanSimulator(const SimulationEngine& engine) : engine_(engine) {}

  // SimulationEngine::run with the same arguments; the options carry the household, the folders,
  // the progress callback and the stop token.
  SimulationResult simulate(const FinancialPlanPtr& plan, const CurrentFinancialState& currentFinancialState,
                            const SimulationRequest& request, const SimulationRunOptions& options = {}) const {
    return engine_.run(plan, currentFinancialState, request, options);
  }

 private:
  const SimulationEngine& engine_;
};

}  // namespace kestrova::engine
