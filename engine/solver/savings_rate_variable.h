#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/plan/auto_investment.h"
#include "engine/solver/solver_variable.h"

namespace kestrova::engine {

// The share of the household's yearly earned income saved through chosen fixed-amount automatic
// investments. The money comes out of the offset expense rows, after the free cash flow the
// plan already leaves unspent (the context's baselineFreeCashFlow). Asked for the lowest rate
// that works.
class SavingsRateVariable final : public SolverVariable {
 public:
  SavingsRateVariable(std::vector<std::string> targetRuleIds, std::vector<std::string> offsetExpenseIds,
                      double referenceAnnualIncome, SolverDomain domain);

  const std::vector<std::string>& targetRuleIds() const { return targetRuleIds_; }
  const std::vector<std::string>& offsetExpenseIds() const { return offsetExpenseIds_; }
  // No part of the savings is kept back as cash.
  double cashRetainedFraction() const { return 0; }
  double referenceAnnualIncome() const { return referenceAnnualIncome_; }

  SolverVariableType type() const override { return SolverVariableType::savingsRate; }
  const SolverDomain& domain() const override { return domain_; }
  // The target rules save candidate × referenceAnnualIncome a year in their present
  // proportions; the offset rows give up what that asks beyond the baseline, span by span.
  // ArgumentError without a baseline in the context.
  SolverMutation apply(const SolverMutationContext& context, double candidate) const override;
  void validate(std::string_view label) const override;
  // The target rules exist, set fixed amounts and recur; the offset rows exist; trial
  // applications at both ends of the domain with a baseline of 0.
  void validateAgainstPlan(const FinancialPlanPtr& plan, std::string_view label,
                           const std::optional<UserAccountContext>& userContext) const override;
  // From 0 to twice the baseline's share of the income (or twenty steps), within the offset
  // ceiling.
  SolverDomain automaticInitialDomain(const SolverMutationContext& context) const override;
  // Doubles the upper end up to the offset ceiling; never lowers the lower end.
  std::optional<SolverDomain> expandedAutomaticDomain(const SolverMutationContext& context,
                                                      SolverDomainEdge edge) const override;
  SolverVariablePtr withDomain(const SolverDomain& domain) const override;
  bool supportsObjective(SolverObjective objective) const override { return objective == SolverObjective::minFeasible; }
  // {"type", "targetRuleIds", "offsetExpenseIds", "cashRetainedFraction", "referenceAnnualIncome",
  // "domain"}.
  Json toJson() const override;

 private:
  // The rule as a fixed-amount rule when it is one the candidate sets, else null.
  const FixedAmountAutoInvestment* asTargetRule(const AutoInvestment& rule) const;
  // The highest rate the offset rows and the baseline can pay for, at most 1.
  double offsetCeiling(const FinancialPlan& plan, double baseline) const;

  std::vector<std::string> targetRuleIds_;
  std::vector<std::string> offsetExpenseIds_;
  double referenceAnnualIncome_;
  SolverDomain domain_;
};

}  // namespace kestrova::engine
