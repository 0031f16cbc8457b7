#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/json.h"
#include "engine/plan/financial_plan.h"
#include "engine/simulation/simulation_request.h"
#include "engine/solver/resolved_quick_plan_inputs.h"
#include "engine/solver/solver_result_records.h"
#include "engine/solver/solver_simulator.h"
#include "engine/solver/solver_status.h"
#include "engine/state/current_financial_state.h"
#include "engine/state/user_account_context.h"

namespace kestrova::engine {

// How one solve ended, and what its answer refers to.
struct SolverResult {
  static constexpr std::string_view deterministicAnswerWarning = "deterministicAnswer";
  static constexpr std::string_view nonMonotonicWarning = "nonMonotonic";

  SolverStatus status = SolverStatus::solved;
  std::optional<double> answer;
  SolverBracket bracket;
  std::vector<SolverIteration> trace;
  SolverEvaluationSummary answerEvaluation;
  std::vector<SolverEvaluationSummary> neighbourhood;
  ResolvedSolverAssumptions assumptions;
  // Never infer: checked by validate and by fromJson.
  SolverSimulator resolvedSimulator = SolverSimulator::deterministic;
  int64_t resolvedRunCount = 0;
  SolverDiagnostics diagnostics;
  SolverAnswerGuarantee answerGuarantee = SolverAnswerGuarantee::boundaryUnderMonotonicModel;
  std::optional<double> achievedSuccessRate;
  std::optional<SimulationRequest> answerSimulationRequest;
  std::optional<SimulationRequest> achievedRateSimulationRequest;
  std::vector<std::string> warnings;
  FinancialPlanPtr resolvedPlan;  // may be null
  std::optional<CurrentFinancialState> currentFinancialState;
  std::optional<UserAccountContext> resolvedUserContext;
  std::optional<ResolvedQuickPlanInputs> resolvedQuickInputs;
  std::optional<double> baselineFreeCashFlow;

  // ArgumentError when the simulator is infer: the answer is not interpretable without it.
  void validate() const;
  bool hasWarning(std::string_view code) const;

  Json toJson() const;
  // Reads the keys in their fixed order; the first failure ends the reading with its
  // ArgumentError, or a TypeError for a value of the wrong kind.
  static SolverResult fromJson(const Json& json);
};

}  // namespace kestrova::engine
