#pragma once

#include <qcoro/qcorotask.h>
#include <functional>
#include <memory>
#include <string>

#include "app/data/simulation_settings.h"
#include "app/reactive/providers.h"
#include "app/state/simulation/plan_impact_delta.h"
#include "app/state/simulation/plan_simulation_provider.h"

namespace kestrova::app {

// The deterministic run each side of the comparison gets.
extern const reactive::Provider<ProjectionRunner> planImpactProjectionRunnerProvider;

// Simulates a plan with its settings off the main thread: (plan, state, settings, household or
// null) to the result.
using ImpactSimulationRunner = std::function<QCoro::Task<SimulationResultPtr>(
    engine::FinancialPlanPtr plan, std::shared_ptr<const engine::CurrentFinancialState> state,
    SimulationSettings settings, HouseholdPtr household)>;

// The engine's simulation with both data folders, on a one-shot worker.
extern const reactive::Provider<ImpactSimulationRunner> planImpactSimulationRunnerProvider;

// How the draft changes four projection results against the saved plan: empty while the plan
// has no calculation changes; otherwise computed 350 ms after the last change (a change during
// the wait restarts it), the saved plan first, then the draft. A failed run becomes failed
// rows and is logged; only a failure to load the inputs fails the list. Kept alive.
extern const reactive::Family<reactive::FutureProvider<PlanImpactDeltas>, std::string> planProjectionImpactProvider;

// The same for the two simulation results, run with the saved and the draft settings.
extern const reactive::Family<reactive::FutureProvider<PlanImpactDeltas>, std::string> planSimulationImpactProvider;

}  // namespace kestrova::app
