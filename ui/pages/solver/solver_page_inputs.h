#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "app/data/simulation_settings.h"
#include "app/state/financials/current_financial_state_provider.h"
#include "app/state/plans/plans_provider.h"
#include "app/state/solver/solver_session_state.h"
#include "engine/state/user_account_context.h"
#include "engine/tax/local_tax_jurisdiction_entry.h"

namespace kestrova::ui {

// Everything the Find Answers page shows, read from the containers once per sync; each part of
// the page renders what it needs of it.
struct SolverPageInputs {
  app::SolverSessionState session;
  // Empty while the plans load or failed to load.
  app::PlanList plans;
  bool plansLoaded = false;
  // The draft of the source plan while that plan is among the loaded ones.
  engine::FinancialPlanPtr sourcePlan;
  std::optional<app::SimulationSettings> simulationSettings;
  std::shared_ptr<const engine::UserAccountContext> household;
  app::CurrentFinancialStatePtr financialState;
  std::vector<engine::LocalTaxJurisdictionEntry> jurisdictions;
  // Read only while the session holds a result.
  bool showSearchTrace = false;

  bool running() const { return session.isRunning(); }
};

}  // namespace kestrova::ui
