#pragma once

#include <memory>
#include <optional>

#include "app/data/simulation_settings.h"
#include "engine/plan/financial_plan.h"
#include "engine/state/user_account_context.h"

namespace kestrova::app {

// A plan as last stored (the draft's base) beside the plan as edited, with the simulation
// settings of both and the household the state was built with. Compared by content through
// JSON text, never by ==.
struct PlanReviewState {
  engine::FinancialPlanPtr savedPlan;
  engine::FinancialPlanPtr draftPlan;
  SimulationSettings savedSimulationSettings;
  SimulationSettings draftSimulationSettings;
  std::shared_ptr<const engine::UserAccountContext> userContext;
  // A save or save-as-new is running.
  bool saving = false;

  // The household is never replaced.
  struct Patch {
    engine::FinancialPlanPtr savedPlan;
    engine::FinancialPlanPtr draftPlan;
    std::optional<SimulationSettings> savedSimulationSettings;
    std::optional<SimulationSettings> draftSimulationSettings;
    std::optional<bool> saving;
  };
  PlanReviewState copyWith(Patch patch) const;

  // The canonical texts of the two plans differ (milestones without household defaults, end
  // date derived from them).
  bool hasPlanChanges() const;
  bool hasSimulationSettingsChanges() const;
  // The one rule for unsaved changes: plan or simulation settings changed.
  bool isDirty() const { return hasPlanChanges() || hasSimulationSettingsChanges(); }
  // Changes a run would see: not the projection view, not Roth conversion names.
  bool hasCalculationChanges() const;
  bool hasProjectionViewChanges() const;
};

}  // namespace kestrova::app
