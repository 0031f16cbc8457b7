#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "engine/base/json.h"
#include "engine/plan/financial_plan.h"
#include "engine/solver/solver_domain.h"
#include "engine/solver/solver_mutation.h"
#include "engine/solver/solver_objective.h"
#include "engine/solver/solver_variable_type.h"
#include "engine/state/user_account_context.h"

namespace kestrova::engine {

class SolverVariable;
using SolverVariablePtr = std::shared_ptr<const SolverVariable>;

// The one plan quantity a solve searches. Immutable: every operation builds new objects and
// shares with the input plan whatever it does not replace.
class SolverVariable {
 public:
  virtual ~SolverVariable() = default;

  virtual SolverVariableType type() const = 0;
  virtual const SolverDomain& domain() const = 0;
  // The plan with the candidate applied. ArgumentError when it cannot be applied to this plan.
  virtual SolverMutation apply(const SolverMutationContext& context, double candidate) const = 0;
  // The variable's own checks, its domain first (under "<label>.domain"); ArgumentError.
  virtual void validate(std::string_view label) const = 0;
  // Checks against the resolved plan and the household; ArgumentError.
  virtual void validateAgainstPlan(const FinancialPlanPtr& plan, std::string_view label,
                                   const std::optional<UserAccountContext>& userContext) const = 0;
  // A range derived from the plan.
  virtual SolverDomain automaticInitialDomain(const SolverMutationContext& context) const = 0;
  // A wider range at `edge`, or none when the range cannot widen there.
  virtual std::optional<SolverDomain> expandedAutomaticDomain(const SolverMutationContext& context,
                                                              SolverDomainEdge edge) const = 0;
  virtual SolverVariablePtr withDomain(const SolverDomain& domain) const = 0;
  virtual bool supportsObjective(SolverObjective objective) const = 0;
  // {"type", …kind fields…, "domain"}.
  virtual Json toJson() const = 0;
  // The answer reported for the final candidate: the candidate itself.
  virtual double answerValue(const SolverMutationContext&, double candidate) const { return candidate; }
  // Only a total-stock-return variable carries one.
  virtual std::optional<double> annualStandardDeviation() const { return std::nullopt; }
};

}  // namespace kestrova::engine
