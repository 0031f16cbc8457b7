/*
 * Values a stock holding over a stretch of time and reports the outcome as entities. Both
 * transform methods lead to accrue, which reads its growth factors from the run's ValuationSteps,
 * while computeStockReturns derives them from a given year fraction. Either way one shared loop
 * applies the factors to the value, first for whole distribution periods and then for a partial
 * one.
 */
#include "engine/runner/setup/stock_calculator.h"

#include <cstdint>
#include <memory>
#include <string>

#include "engine/base/errors.h"
#include "engine/runner/setup/assumption_lookup.h"
#include "engine/runner/setup/derived_entity_kind.h"
#include "engine/runner/setup/stock_step.h"
#include "engine/runner/setup/valuation_steps.h"
#include "engine/runner/state/dividend_payout_cash.h"

namespace kestrova::engine {
namespace {

// The first text ends the derived id and the second begins the name: a holding acc1_stock_0 called
// Stock gives acc1_stock_0_capital_gain, "Capital Gain for Stock".
constexpr DerivedEntityKind cashFromDividendKind{dividendPayoutCashSuffix, "Cash from Dividend", EntityType::cash,
                                                 Frequency::monthly};
constexpr DerivedEntityKind capitalGainKind{"capital_gain", "Capital Gain", EntityType::capitalGain, Frequency::annual};
constexpr DerivedEntityKind dividendKind{"dividend", "Dividend", EntityType::dividend, Frequency::quarterly};

// Grows `value` period by period and settles each dividend: paid out, or bought back into the
// holding when `reinvest`. Inlined: every valuation of a stock ends here.
[[gnu::always_inline]] inline StockReturnResult stockReturnsOver(const StockStep& step, bool reinvest,
                                                                 double dividendYield, double value) {
  StockReturnResult result{value, 0, 0};
  // Dividends beyond rounding noise leave the holding or are bought back into it.
  const auto settle = [&](double grown, double dividend) {
    // Growth is measured against the value before this step, so it must be added up before
    // newValue is overwritten. A dividend bought back raises newValue but is not counted as
    // growth.
    result.capitalGrowth += grown - result.newValue;
    result.newValue = grown;
    if (FinancialCalculator::isCloseToZero(dividend)) return;
    result.dividends += dividend;
    if (reinvest) result.newValue = grown + dividend;
  };
  for (int64_t i = 0; i < step.wholePeriods; ++i) {
    // A whole period pays on the grown value: 1000 over one year at 7 % and a 2 % yield grows to
    // 1070, pays 21.4 and, reinvested, ends at 1091.4.
    const double grown = result.newValue * step.periodFactor;
    settle(grown, grown * dividendYield * step.periodYears);
  }
  if (step.remainder > 0) {
    // The partial dividend is paid on the value before the partial growth.
    const double dividend = result.newValue * dividendYield * step.periodYears * step.remainder;
    // The partial dividend is bought back as it is, without growth of its own.
    settle(result.newValue * step.partialFactor, dividend);
  }
  return result;
}

}  // namespace

int64_t StockCalculator::dividendDistributionMonths(Frequency frequency) {
  return monthsSpanned(frequency).value_or(12);
}

StockReturnResult StockCalculator::accrue(ValuationSteps& steps, const DateTime& to, Frequency frequency, bool reinvest,
                                          const DateTime& from, const TimeSpan& span, double growthRate,
                                          double dividendYield, double value) {
  // The negated comparison also catches a NaN span, which returns the value unchanged like a zero
  // or negative one.
  if (!(span.numOfUnits > 0)) return {value, 0, 0};
  // A frequency's distribution period is at least a month, so only computeStockReturns checks it.
  return stockReturnsOver(steps.stock(from, to, dividendDistributionMonths(frequency), span, growthRate), reinvest,
                          dividendYield, value);
}

StockReturnResult StockCalculator::computeStockReturns(double yearFraction, int64_t dividendDistributionMonths,
                                                       bool reinvest, const TimeSpan& span, double growthRate,
                                                       double dividendYield, double value, std::string_view holdingId) {
  if (!(span.numOfUnits > 0)) return {value, 0, 0};
  // Comes after the span check, so a month count of 0 is reported only when there is time to
  // value.
  if (dividendDistributionMonths < 1) {
    throw holdingArgumentError("dividendDistributionMonths", "must be positive",
                               std::to_string(dividendDistributionMonths), holdingId);
  }
  return stockReturnsOver(stockStepOf(yearFraction, dividendDistributionMonths, span, growthRate), reinvest,
                          dividendYield, value);
}

std::vector<EntityPtr> StockCalculator::transformWithTime(ValuationSteps& steps, const EntityPtr& entity,
                                                          const TimeSpan& span,
                                                          const std::vector<FinancialAssumption>& assumptions,
                                                          const DateTime& to, const DateTime& from) const {
  const auto flag = lastAssumptionOfType(assumptions, AssumptionKind::dividendReinvestFlag);
  return transformWithReinvestment(steps, entity, span, assumptions, to, flag && flag->isReinvested, from);
}

std::vector<EntityPtr> StockCalculator::transformWithReinvestment(ValuationSteps& steps, const EntityPtr& entity,
                                                                  const TimeSpan& span,
                                                                  const std::vector<FinancialAssumption>& assumptions,
                                                                  const DateTime& to, bool reinvest,
                                                                  const DateTime& from) const {
  const BasicEntity* holding = holdingOfType(entity, EntityType::stock);
  // Leaves before the rates are looked up, so a bond or a negative holding gives an empty list
  // even without assumptions. A holding worth 0 is still valued.
  if (holding == nullptr || holding->value < 0) return {};
  const double dividendYield = requiredAssumptionOfType(assumptions, AssumptionKind::dividendYield).annualRate;
  const double growthRate = requiredAssumptionOfType(assumptions, AssumptionKind::capitalGrowthRate).annualRate;
  const StockReturnResult result =
      accrue(steps, to, holding->eventFrequency, reinvest, from, span, growthRate, dividendYield, holding->value);

  // Built anew from four fields, so an end date or a source of the old holding does not carry
  // over. The derived entities refer to this new holding, not to the one passed in.
  EntityPtr advanced = std::make_shared<const BasicEntity>(
      BasicEntity::stock(holding->id, holding->name, result.newValue, holding->eventFrequency));
  std::vector<EntityPtr> entities{advanced};
  const DerivedEntityLabels labels = DerivedEntityLabels::of(*holding);
  // Reinvested dividends are already part of the new value, so a cash entity would count them
  // twice. Paid out, the cash and the dividend entity carry the same amount.
  if (!reinvest) appendDerivedEntity(entities, labels, cashFromDividendKind, result.dividends, advanced);
  appendDerivedEntity(entities, labels, capitalGainKind, result.capitalGrowth, advanced);
  appendDerivedEntity(entities, labels, dividendKind, result.dividends, advanced);
  return entities;
}

}  // namespace kestrova::engine
