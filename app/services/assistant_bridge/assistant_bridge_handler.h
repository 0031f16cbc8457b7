#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/data/external_plan_change.h"
#include "app/data/plans_repository.h"
#include "app/data/simulation_settings_repository.h"
#include "app/services/assistant_bridge/assistant_access.h"
#include "app/services/assistant_bridge/assistant_activity.h"
#include "app/services/assistant_bridge/assistant_bridge_request_handler.h"
#include "app/store/tavorin_database.h"
#include "engine/plan/financial_plan.h"
#include "engine/results/plan_projection_run.h"

namespace kestrova::app {

// Answers the assistant's methods once the server has admitted a request. It works on the
// stored plans, never on the drafts the screens hold, records every action in the activity
// list and asks for the plans to be reloaded after a commit. Access and the unsaved-edits flag
// are read at each request. Keeps no state between requests.
class AssistantBridgeHandler : public AssistantBridgeRequestHandler {
 public:
  struct Callbacks {
    std::function<AssistantAccess()> access;
    // True while any plan in the application has unsaved edits.
    std::function<bool()> hasUnsavedEdits;
    std::function<void(const AssistantActivity&)> recordActivity;
    std::function<void()> scheduleRefresh;
    // The run of a stored plan, computed as the application computes its own projection.
    std::function<QCoro::Task<engine::PlanProjectionRun>(engine::FinancialPlan)> projector;
    // The error log, given the error and its context.
    std::function<void(std::exception_ptr, const std::string&)> reportUnexpectedError;
  };
  using Clock = std::function<engine::DateTime()>;

  // Throws the argument error of requireInjectedDatabase without a database.
  AssistantBridgeHandler(TavorinDatabase* database, Callbacks callbacks, Clock clock = engine::DateTime::now);

  // "plans.list", "plans.project" and "plans.commit"; 503 while access is off, -32601 for any other method.
  QCoro::Task<std::string> handle(std::string method, engine::Json params) override;

  // The changes of a commit, their ids trimmed as the plan decoder trims a document's id;
  // -32602 "Invalid changes" unless `value` is a list of well-formed change objects.
  static std::vector<ExternalPlanChange> parseChanges(const engine::Json* value);

 private:
  std::string listPlans();
  QCoro::Task<std::string> projectPlan(engine::Json params);
  QCoro::Task<std::string> commit(engine::Json params);
  void record(std::string description);
  // The stored plans whose ids are among the changes'.
  std::vector<engine::FinancialPlan> storedPlansChangedBy(const std::vector<ExternalPlanChange>& changes) const;
  // Simulation settings still linked to an updated plan's rates follow the rates the
  // assistant wrote, as they follow an edit in the app. Created and deleted plans have none.
  void followLinkedAssumptions(UserDataWriteContext& unit, const std::vector<engine::FinancialPlan>& before,
                               const std::vector<engine::FinancialPlan>& after);

  TavorinDatabase& database_;
  Callbacks callbacks_;
  Clock clock_;
  PlansRepository plans_;
  SimulationSettingsRepository simulationSettings_;
};

}  // namespace kestrova::app
