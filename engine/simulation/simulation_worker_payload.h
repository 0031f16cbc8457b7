#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "engine/base/json.h"
#include "engine/plan/financial_plan.h"
#include "engine/simulation/simulation_request.h"
#include "engine/simulation/simulation_run_assignment.h"
#include "engine/simulation/simulation_run_claims.h"
#include "engine/state/current_financial_state.h"
#include "engine/state/user_account_context.h"

namespace kestrova::engine {

// Everything one worker needs for its runs. The plan, state and request are shared read-only by
// every worker of a simulation; the worker owns everything it makes from them.
struct SimulationWorkerPayload {
  std::shared_ptr<const FinancialPlan> plan;  // prepared: date anchors resolved, runtime horizon
  std::shared_ptr<const CurrentFinancialState> currentFinancialState;
  std::shared_ptr<const SimulationRequest> request;
  std::optional<UserAccountContext> userContext;
  std::optional<std::string> taxRulePackBaseDirectory;
  std::optional<std::string> historicalDatasetBaseDirectory;
  // The batch's runs, in the order they are made.
  std::vector<SimulationRunAssignment> runAssignments;
  // With several workers, the claims on every batch's runs, this batch's at `batchIndex`: the
  // worker makes only those of its runs it claims, then claims and makes the others' leftovers.
  std::shared_ptr<SimulationRunClaims> runClaims;
  size_t batchIndex = 0;
  bool collectExecutionDiagnostics = false;
  // Called after each finished run, completed or failed, on the worker's thread.
  std::function<void()> runFinished;
  // Asked between runs: a requested stop ends the batch before its next run.
  std::stop_token stopToken;

  // The payload map: "plan", "currentFinancialState" (with "currentDate"), "request",
  // "userContext", the two folders when set, "runSpecs", "collectExecutionDiagnostics".
  Json toJson() const;
  // Reads the payload map back (the plan with the tolerant plan reader); ArgumentError when the
  // list of run assignments is not an array.
  static SimulationWorkerPayload fromJson(const Json& json);
};

}  // namespace kestrova::engine
