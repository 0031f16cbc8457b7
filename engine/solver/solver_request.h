#pragma once

#include <optional>
#include <vector>

#include "engine/base/json.h"
#include "engine/plan/financial_plan.h"
#include "engine/solver/solver_constraint.h"
#include "engine/solver/solver_evaluation_settings.h"
#include "engine/solver/solver_objective.h"
#include "engine/solver/solver_plan_source.h"
#include "engine/solver/solver_search_options.h"
#include "engine/solver/solver_variable.h"
#include "engine/state/user_account_context.h"

namespace kestrova::engine {

// One solver question: where the plan comes from, the variable searched, the conditions every
// candidate must meet, how candidates are measured and how the search runs.
struct SolverRequest {
  SolverPlanSource planSource;
  SolverObjective objective = SolverObjective::maxFeasible;
  SolverVariablePtr variable;
  std::vector<SolverConstraint> constraints;
  SolverEvaluationSettings evaluation;
  SolverSearchOptions options;

  // The same request with another variable and, when given, other options.
  SolverRequest copyWith(SolverVariablePtr newVariable, std::optional<SolverSearchOptions> newOptions = {}) const;
  // Whether a constraint reads a distribution of simulated paths.
  bool needsDistribution() const;
  // Every check in its fixed order against the resolved plan and the household; ArgumentError
  // with the first failure's message.
  void validate(const FinancialPlanPtr& plan, const std::optional<UserAccountContext>& userContext) const;
  // "planSource", "objective", "variable", "constraints", "evaluation", "options". Written only:
  // it records what was asked and compares two requests.
  Json toJson() const;
};

}  // namespace kestrova::engine
