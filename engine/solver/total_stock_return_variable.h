#pragma once

#include <optional>
#include <string_view>

#include "engine/solver/solver_variable.h"

namespace kestrova::engine {

// The yearly total return of stocks: capital growth plus a fixed dividend yield paid in four
// quarterly parts, so that 1 + total = (1 + growth) × (1 + yield ÷ 4)^4. Asked for the lowest
// return that works.
class TotalStockReturnVariable final : public SolverVariable {
 public:
  TotalStockReturnVariable(double fixedDividendYield, double currentCapitalGrowthRate,
                           std::optional<double> annualStandardDeviation, SolverDomain domain);

  double fixedDividendYield() const { return fixedDividendYield_; }
  double currentCapitalGrowthRate() const { return currentCapitalGrowthRate_; }

  SolverVariableType type() const override { return SolverVariableType::totalStockReturn; }
  const SolverDomain& domain() const override { return domain_; }
  // The capital growth that, with the dividends, makes the candidate, set as the plan's
  // capital-growth assumption.
  SolverMutation apply(const SolverMutationContext& context, double candidate) const override;
  void validate(std::string_view label) const override;
  // Nothing beyond the request's own checks.
  void validateAgainstPlan(const FinancialPlanPtr&, std::string_view,
                           const std::optional<UserAccountContext>&) const override {}
  // Ten points either side of today's total return, within [0, 1].
  SolverDomain automaticInitialDomain(const SolverMutationContext& context) const override;
  // The range's width again beyond the edge, up to 1 or down to 0.
  std::optional<SolverDomain> expandedAutomaticDomain(const SolverMutationContext& context,
                                                      SolverDomainEdge edge) const override;
  SolverVariablePtr withDomain(const SolverDomain& domain) const override;
  bool supportsObjective(SolverObjective objective) const override { return objective == SolverObjective::minFeasible; }
  // {"type", "fixedDividendYield", "currentCapitalGrowthRate", "annualStandardDeviation" (when
  // held), "domain"}.
  Json toJson() const override;
  std::optional<double> annualStandardDeviation() const override { return annualStandardDeviation_; }

 private:
  // (1 + yield ÷ 4)^4: one year of quarterly dividends.
  double dividendGrowthFactor() const;

  double fixedDividendYield_;
  double currentCapitalGrowthRate_;
  std::optional<double> annualStandardDeviation_;
  SolverDomain domain_;
};

}  // namespace kestrova::engine
