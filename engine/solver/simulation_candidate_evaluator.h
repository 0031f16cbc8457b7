#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/plan/financial_plan.h"
#include "engine/simulation/simulation_request.h"
#include "engine/simulation/simulation_scenario_factory_type.h"
#include "engine/solver/solver_candidate_evaluator.h"
#include "engine/solver/solver_request.h"
#include "engine/solver/solver_simulation_runner.h"
#include "engine/state/current_financial_state.h"
#include "engine/state/user_account_context.h"

namespace kestrova::engine {

// The scenario factory of a concrete simulator; StateError for infer.
SimulationScenarioFactoryType toFactoryType(SolverSimulator simulator);

// Judges candidates by simulating the plan with the candidate applied. Every candidate of one
// evaluator runs the same per-run seeds, so two candidates differ only by their value. One per
// search pass; not shared between threads.
class SimulationCandidateEvaluator final : public SolverCandidateEvaluator {
 public:
  // Throws the ArgumentError of a random factory assumption without a mean. `runner` must
  // outlive the evaluator.
  SimulationCandidateEvaluator(FinancialPlanPtr plan, CurrentFinancialState state, SolverRequest request,
                               SolverSimulator simulator, std::optional<UserAccountContext> userContext,
                               std::optional<double> baselineFreeCashFlow, SolverSimulationRunner& runner);

  SolverCandidateOutcome evaluate(double candidate, SolverStage stage) override;
  SolverSimulator simulator() const override { return simulator_; }
  bool supportsPreSolve() const { return simulator_ != SolverSimulator::deterministic; }

  // The request that reproduces the answer's simulation, with its yearly net worth.
  SimulationRequest buildAnswerSimulationRequest(double candidate) const;
  // The success rate a deterministic answer achieves under random markets; none unless the
  // simulator is deterministic and some assumption is random.
  std::optional<double> measureAchievedSuccessRate(double candidate);

  int64_t baseSeed() const { return baseSeed_; }
  std::optional<int64_t> recordedRunCount() const { return recordedRunCount_; }
  int64_t executedRuns() const { return executedRuns_; }
  const std::optional<SimulationRequest>& achievedRateRequest() const { return achievedRateRequest_; }

 private:
  SolverMutation applyCandidate(double candidate, SolverSimulator simulator) const;
  SimulationRequest buildRequest(SolverSimulator simulator, SolverStage stage,
                                 const std::optional<std::vector<AssumptionGeneratorPtr>>& candidateOverrides) const;
  SimulationRequest requestFor(SimulationScenario scenario, bool retainYearlyNetWorth) const;
  void recordRunCount(int64_t runs);

  FinancialPlanPtr plan_;
  CurrentFinancialState state_;
  SolverRequest request_;
  SolverSimulator simulator_;
  std::optional<UserAccountContext> userContext_;
  std::optional<double> baselineFreeCashFlow_;
  SolverSimulationRunner& runner_;
  int64_t baseSeed_;
  std::vector<AssumptionGeneratorPtr> deterministicOverrides_;
  std::vector<AssumptionGeneratorPtr> historicalOverrides_;
  std::optional<int64_t> recordedRunCount_;
  int64_t executedRuns_ = 0;
  std::optional<SimulationRequest> achievedRateRequest_;
};

}  // namespace kestrova::engine
