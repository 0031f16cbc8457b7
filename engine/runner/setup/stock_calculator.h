#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/runner/setup/financial_calculator.h"

namespace kestrova::engine {

// A stock holding over a span.
struct StockReturnResult {
  double newValue = 0;
  double dividends = 0;
  double capitalGrowth = 0;

  bool operator==(const StockReturnResult&) const = default;
};

// Grows a stock holding at the capital growth rate and pays dividends once per distribution
// period of the holding, reinvested or paid out.
class StockCalculator final : public FinancialCalculator {
 public:
  // The months between two dividends of a holding of `frequency`: 12, 6 and 3 for the calendar
  // frequencies, 1 for every faster one, 12 for oneTime and never.
  static int64_t dividendDistributionMonths(Frequency frequency);

  // `value` of a holding over `span` from `from` to `to` for a holding of `frequency`; the
  // partial period at the end is timed by the calendar days between the two instants. What does
  // not depend on the value is read from the run's `steps`.
  static StockReturnResult accrue(ValuationSteps& steps, const DateTime& to, Frequency frequency, bool reinvest,
                                  const DateTime& from, const TimeSpan& span, double growthRate, double dividendYield,
                                  double value);

  // The arithmetic of accrue, with `yearFraction` the calendar days of the stretch over the days
  // of its final year. Throws ArgumentError, carrying the value and `holdingId`, when
  // `dividendDistributionMonths` is below 1.
  static StockReturnResult computeStockReturns(double yearFraction, int64_t dividendDistributionMonths, bool reinvest,
                                               const TimeSpan& span, double growthRate, double dividendYield,
                                               double value, std::string_view holdingId);

  // transformWithReinvestment with the last DividendReinvestFlag of `assumptions`, paying out
  // when there is none.
  std::vector<EntityPtr> transformWithTime(ValuationSteps& steps, const EntityPtr& entity, const TimeSpan& span,
                                           const std::vector<FinancialAssumption>& assumptions, const DateTime& to,
                                           const DateTime& from) const override;

  // The stock holding rebuilt with its new value, then "Cash from Dividend" (paid out only),
  // "Capital Gain" and "Dividend" entities; empty for any other entity and for a negative
  // holding. Needs a DividendYield and a CapitalGrowthRate, checked in that order.
  std::vector<EntityPtr> transformWithReinvestment(ValuationSteps& steps, const EntityPtr& entity, const TimeSpan& span,
                                                   const std::vector<FinancialAssumption>& assumptions,
                                                   const DateTime& to, bool reinvest, const DateTime& from) const;
};

}  // namespace kestrova::engine
