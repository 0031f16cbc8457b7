#pragma once

#include <string_view>
#include <vector>

#include "engine/runner/setup/financial_calculator.h"

namespace kestrova::engine {

// A bond holding over a span. Interest plus price change is the whole gain.
struct BondReturnResult {
  double newValue = 0;
  double interest = 0;
  double priceChange = 0;

  bool operator==(const BondReturnResult&) const = default;
};

// Grows a bond holding at its total return and splits the gain into interest and price change.
class BondCalculator final : public FinancialCalculator {
 public:
  // At the last BondYield (required) as the total return and the last BondInterestYield as the
  // interest yield; without one, the interest yield is the total return but never below 0.
  // `value` is the worth of the holding `holdingId`.
  static BondReturnResult accrue(ValuationSteps& steps, const TimeSpan& span,
                                 const std::vector<FinancialAssumption>& assumptions, double value,
                                 std::string_view holdingId);

  // The interest is what the interest yield earns on the grown value; the rest of the change is
  // price change (negative when the interest yield exceeds the total return). Throws
  // ArgumentError for a negative or non-finite principal, a total return not finite and above
  // -100 %, or a negative or non-finite interest yield; its message carries the value and
  // `holdingId`.
  static BondReturnResult computeBondReturns(ValuationSteps& steps, const TimeSpan& span, double interestAnnualYield,
                                             double startPrincipal, double totalAnnualReturn,
                                             std::string_view holdingId);

  // The bond holding with its new value, then its "Bond Interest" and "Bond Price Change"
  // entities.
  std::vector<EntityPtr> transformWithTime(ValuationSteps& steps, const EntityPtr& entity, const TimeSpan& span,
                                           const std::vector<FinancialAssumption>& assumptions, const DateTime& to,
                                           const DateTime& from) const override;
};

}  // namespace kestrova::engine
