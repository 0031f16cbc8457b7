#include "engine/runner/stock_calculator.h"

#include <cmath>
#include <memory>
#include <string>

#include "engine/base/errors.h"
#include "engine/base/numbers.h"
#include "engine/base/remembered_power.h"
#include "engine/plan/year_fraction.h"
#include "engine/runner/accrual_span.h"
#include "engine/runner/assumption_lookup.h"
#include "engine/runner/derived_entity_kind.h"
#include "engine/runner/span_length.h"

namespace kestrova::engine {
namespace {

constexpr DerivedEntityKind cashFromDividendKind{"cash_from_dividend", "Cash from Dividend", EntityType::cash,
                                                 Frequency::monthly};
constexpr DerivedEntityKind capitalGainKind{"capital_gain", "Capital Gain", EntityType::capitalGain, Frequency::annual};
constexpr DerivedEntityKind dividendKind{"dividend", "Dividend", EntityType::dividend, Frequency::quarterly};

// (1 + growthRate)^years, or 0 once the rate has wiped the holding out.
double growthFactor(double growthRate, double years) {
  return growthRate <= -1 ? 0 : rememberedPow(1 + growthRate, years);
}

}  // namespace

int64_t StockCalculator::dividendDistributionMonths(Frequency frequency) {
  return monthsSpanned(frequency).value_or(12);
}

StockReturnResult StockCalculator::accrue(const DateTime& to, Frequency frequency, bool reinvest, const DateTime& from,
                                          const TimeSpan& span, double growthRate, double dividendYield, double value,
                                          std::string_view holdingId) {
  const int64_t days = accrualDays(from, to);
  const double yearFraction = days > 0 ? static_cast<double>(days) / static_cast<double>(daysInYear(to.year())) : 0;
  return computeStockReturns(yearFraction, dividendDistributionMonths(frequency), reinvest, span, growthRate,
                             dividendYield, value, holdingId);
}

StockReturnResult StockCalculator::computeStockReturns(double yearFraction, int64_t dividendDistributionMonths,
                                                       bool reinvest, const TimeSpan& span, double growthRate,
                                                       double dividendYield, double value, std::string_view holdingId) {
  if (!(span.numOfUnits > 0)) return {value, 0, 0};
  if (dividendDistributionMonths < 1) {
    throw holdingArgumentError("dividendDistributionMonths", "must be positive",
                               std::to_string(dividendDistributionMonths), holdingId);
  }

  const double periodYears = static_cast<double>(dividendDistributionMonths) / 12;
  const double periodDays = roundHalfAway(periodYears * 365);
  const double periods = spanInMonths(span) / static_cast<double>(dividendDistributionMonths);
  const double wholePeriods = std::floor(periods);
  double remainder = periods - wholePeriods;
  double partialYears = 0;
  if (remainder > 0) {
    // Month counts are averages; the calendar days decide how much of the last period elapsed.
    remainder = clampChecked(spanInDays(span) / periodDays - wholePeriods, 0.0, 1.0);
    partialYears = clampChecked(yearFraction - wholePeriods * periodYears, 0.0, periodYears);
  }

  StockReturnResult result{value, 0, 0};
  // Dividends beyond rounding noise leave the holding or are bought back into it.
  const auto settle = [&](double grown, double dividend) {
    result.capitalGrowth += grown - result.newValue;
    result.newValue = grown;
    if (isCloseToZero(dividend)) return;
    result.dividends += dividend;
    if (reinvest) result.newValue = grown + dividend;
  };

  const double periodFactor = growthFactor(growthRate, periodYears);
  const int64_t count = toInt64Checked(wholePeriods);
  for (int64_t i = 0; i < count; ++i) {
    const double grown = result.newValue * periodFactor;
    settle(grown, grown * dividendYield * periodYears);
  }
  if (remainder > 0) {
    // The partial dividend is paid on the value before the partial growth.
    const double dividend = result.newValue * dividendYield * periodYears * remainder;
    settle(result.newValue * growthFactor(growthRate, partialYears), dividend);
  }
  return result;
}

std::vector<EntityPtr> StockCalculator::transformWithTime(const EntityPtr& entity, const TimeSpan& span,
                                                          const std::vector<FinancialAssumption>& assumptions,
                                                          const DateTime& to, const DateTime& from) const {
  const auto flag = lastAssumptionOfType(assumptions, AssumptionKind::dividendReinvestFlag);
  return transformWithReinvestment(entity, span, assumptions, to, flag && flag->isReinvested, from);
}

std::vector<EntityPtr> StockCalculator::transformWithReinvestment(const EntityPtr& entity, const TimeSpan& span,
                                                                  const std::vector<FinancialAssumption>& assumptions,
                                                                  const DateTime& to, bool reinvest,
                                                                  const DateTime& from) const {
  const BasicEntity* holding = holdingOfType(entity, EntityType::stock);
  if (holding == nullptr || holding->value < 0) return {};
  const double dividendYield = requiredAssumptionOfType(assumptions, AssumptionKind::dividendYield).annualRate;
  const double growthRate = requiredAssumptionOfType(assumptions, AssumptionKind::capitalGrowthRate).annualRate;
  const StockReturnResult result =
      accrue(to, holding->eventFrequency, reinvest, from, span, growthRate, dividendYield, holding->value, holding->id);

  EntityPtr advanced = std::make_shared<const BasicEntity>(
      BasicEntity::stock(holding->id, holding->name, result.newValue, holding->eventFrequency));
  std::vector<EntityPtr> entities{advanced};
  const DerivedEntityLabels labels = DerivedEntityLabels::of(*holding);
  if (!reinvest) appendDerivedEntity(entities, labels, cashFromDividendKind, result.dividends, advanced);
  appendDerivedEntity(entities, labels, capitalGainKind, result.capitalGrowth, advanced);
  appendDerivedEntity(entities, labels, dividendKind, result.dividends, advanced);
  return entities;
}

}  // namespace kestrova::engine
