#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/enum_names.h"
#include "engine/solver/solver_variable.h"

namespace kestrova::engine {

// How the spending variable applies its candidate: as the new monthly total of its rows.
enum class SolverSpendingMode { setTotal };

inline constexpr EnumNames<SolverSpendingMode, 1> solverSpendingModeNames{"SolverSpendingMode", {"setTotal"}};

inline std::string_view jsonName(SolverSpendingMode value) {
  return solverSpendingModeNames.name(value);
}

// The monthly spending of chosen expense rows; the candidate is their new monthly total, shared
// out in proportion to what each row spends now. Asked for the most that still works.
class MonthlySpendingVariable final : public SolverVariable {
 public:
  MonthlySpendingVariable(std::vector<std::string> targetExpenseIds, SolverDomain domain);

  const std::vector<std::string>& targetExpenseIds() const { return targetExpenseIds_; }
  SolverSpendingMode mode() const { return SolverSpendingMode::setTotal; }

  SolverVariableType type() const override { return SolverVariableType::monthlySpending; }
  const SolverDomain& domain() const override { return domain_; }
  // The target rows' yearly amounts (and values) become candidate × 12 in their present
  // proportions, or in equal parts when they spend nothing now.
  SolverMutation apply(const SolverMutationContext& context, double candidate) const override;
  void validate(std::string_view label) const override;
  // Every target id names an expense of the plan.
  void validateAgainstPlan(const FinancialPlanPtr& plan, std::string_view label,
                           const std::optional<UserAccountContext>& userContext) const override;
  // [0, twice today's monthly total], or twenty steps when the rows spend nothing.
  SolverDomain automaticInitialDomain(const SolverMutationContext& context) const override;
  // Doubles the upper end up to 1e9; never lowers the lower end.
  std::optional<SolverDomain> expandedAutomaticDomain(const SolverMutationContext& context,
                                                      SolverDomainEdge edge) const override;
  SolverVariablePtr withDomain(const SolverDomain& domain) const override;
  bool supportsObjective(SolverObjective objective) const override { return objective == SolverObjective::maxFeasible; }
  Json toJson() const override;

 private:
  // The yearly total of the plan's target rows.
  double targetAnnualTotal(const FinancialPlan& plan) const;
  bool isTarget(const Expense& expense) const;

  std::vector<std::string> targetExpenseIds_;
  SolverDomain domain_;
};

}  // namespace kestrova::engine
