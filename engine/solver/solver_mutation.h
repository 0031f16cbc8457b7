#pragma once

#include <optional>
#include <vector>

#include "engine/plan/assumption_marshaller.h"
#include "engine/plan/financial_plan.h"
#include "engine/solver/solver_simulator.h"
#include "engine/state/user_account_context.h"

namespace kestrova::engine {

// What a variable's operations work on.
struct SolverMutationContext {
  // The plan being searched, its date anchors already resolved.
  FinancialPlanPtr plan;
  // Never infer.
  SolverSimulator simulator = SolverSimulator::deterministic;
  std::optional<UserAccountContext> userContext;
  // The free cash flow of the first full plan year without the target savings rules: present
  // only for a savings-rate question, and the same for every candidate.
  std::optional<double> baselineFreeCashFlow;
};

// One candidate applied to the plan.
struct SolverMutation {
  FinancialPlanPtr plan;
  // The generators that replaced the plan's own; the candidate's simulation carries them as
  // assumption overrides.
  std::optional<std::vector<AssumptionGeneratorPtr>> assumptionOverrides;
};

}  // namespace kestrova::engine
