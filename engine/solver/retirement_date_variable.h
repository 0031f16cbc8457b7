#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/solver/solver_variable.h"

namespace kestrova::engine {

// The retirement month of the household; the candidate is a calendar-month index (year × 12 +
// month − 1). Every household member retires in that month, and the rows anchored to a
// retirement move with it. Asked for the earliest month that works.
class RetirementDateVariable final : public SolverVariable {
 public:
  RetirementDateVariable(std::string userId, SolverDomain domain);

  const std::string& userId() const { return userId_; }

  SolverVariableType type() const override { return SolverVariableType::retirementDate; }
  const SolverDomain& domain() const override { return domain_; }
  // ArgumentError for a candidate that is no whole month, a month after a member's final
  // living year, and any row its anchors then push out of the plan window.
  SolverMutation apply(const SolverMutationContext& context, double candidate) const override;
  void validate(std::string_view label) const override;
  // A row anchored to a household retirement, a milestone of the user, the user in the
  // household, then trial applications at both ends of the domain.
  void validateAgainstPlan(const FinancialPlanPtr& plan, std::string_view label,
                           const std::optional<UserAccountContext>& userContext) const override;
  // The months around today's retirement month in which the plan still resolves, from the
  // domain's min on.
  SolverDomain automaticInitialDomain(const SolverMutationContext& context) const override;
  // None: the automatic range already holds every month that can be applied.
  std::optional<SolverDomain> expandedAutomaticDomain(const SolverMutationContext&, SolverDomainEdge) const override {
    return std::nullopt;
  }
  SolverVariablePtr withDomain(const SolverDomain& domain) const override;
  bool supportsObjective(SolverObjective objective) const override { return objective == SolverObjective::minFeasible; }
  Json toJson() const override;

 private:
  // Whether apply completes at `monthIndex`; other failures than ArgumentError pass through.
  bool canApply(const SolverMutationContext& context, int64_t monthIndex) const;

  std::string userId_;
  SolverDomain domain_;
};

}  // namespace kestrova::engine
