#pragma once

#include "app/data/simulation_settings.h"
#include "app/plan/plan_assumptions_summary.h"
#include "engine/plan/financial_plan.h"

namespace kestrova::app {

// A plan's six market rates and the simulation settings are linked while they agree: a setting
// that still equals the plan's old rate follows the plan's new rate, and an edited setting
// becomes the plan's constant rate.

// The settings with each linked value moved to the new plan's rate where that rate changed
// (a NaN counts as changed) and the setting equalled the old plan's rate exactly. Standard
// deviations and every other setting stay.
SimulationSettings syncLinkedSimulationAssumptions(const engine::FinancialPlan& newPlan,
                                                   const engine::FinancialPlan& oldPlan,
                                                   const SimulationSettings& settings);

// The draft after the simulation settings changed from `current` to `edited`: the very same plan
// when none of the six linked values changed, else the plan with all six rates as constant
// generators, the edited values where they changed and the plan's own rates elsewhere.
engine::FinancialPlanPtr syncPlanAssumptionsForSimulationSettingsEdit(const SimulationSettings& edited,
                                                                      const engine::FinancialPlanPtr& draft,
                                                                      const SimulationSettings& current);

// The plan with a constant generator of each of the six kinds at the rate given: the first
// generator of a kind is replaced in its place, later ones of that kind are dropped, kinds the
// plan lacked are appended in summary order, and other generators stay where they are.
engine::FinancialPlanPtr replacePlanAssumptionGenerators(const engine::FinancialPlan& plan,
                                                         const PlanAssumptionsSummary& rates);

}  // namespace kestrova::app
