#pragma once

#include <vector>

#include "engine/runner/setup/financial_calculator.h"

namespace kestrova::engine {

// Adds interest to a cash holding at the cash interest rate.
class CashCalculator final : public FinancialCalculator {
 public:
  // `value` over `span` at the last CashInterestRate of `assumptions` (required).
  static CompoundResult accrue(ValuationSteps& steps, const TimeSpan& span,
                               const std::vector<FinancialAssumption>& assumptions, double value);

  // The cash holding with its new balance, then its "Interest" entity.
  std::vector<EntityPtr> transformWithTime(ValuationSteps& steps, const EntityPtr& entity, const TimeSpan& span,
                                           const std::vector<FinancialAssumption>& assumptions, const DateTime& to,
                                           const DateTime& from) const override;
};

}  // namespace kestrova::engine
