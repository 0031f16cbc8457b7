#include "engine/runner/stock_calculator.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/base/errors.h"
#include "engine/base/numbers.h"
#include "engine/base/remembered_power.h"
#include "engine/base/remembered_slot.h"
#include "engine/plan/year_fraction.h"
#include "engine/runner/accrual_span.h"
#include "engine/runner/assumption_lookup.h"
#include "engine/runner/derived_entity_kind.h"
#include "engine/runner/span_length.h"
#include "engine/runner/year_of_instant.h"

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

// What a valuation over one stretch works out before it looks at the holding: the same for every
// stock of one distribution period valued over that stretch at that growth rate.
struct StockStep {
  double periodYears = 0;
  int64_t wholePeriods = 0;
  // The elapsed share of the period after the whole ones; 0 when none elapsed.
  double remainder = 0;
  double periodFactor = 1;
  // Read only when remainder is above 0.
  double partialFactor = 1;
};

StockStep stockStepOf(double yearFraction, int64_t dividendDistributionMonths, const TimeSpan& span,
                      double growthRate) {
  StockStep step;
  step.periodYears = static_cast<double>(dividendDistributionMonths) / 12;
  const double periodDays = roundHalfAway(step.periodYears * 365);
  const double periods = spanInMonths(span) / static_cast<double>(dividendDistributionMonths);
  const double wholePeriods = std::floor(periods);
  double partialYears = 0;
  step.remainder = periods - wholePeriods;
  if (step.remainder > 0) {
    // Month counts are averages; the calendar days decide how much of the last period elapsed.
    step.remainder = clampChecked(spanInDays(span) / periodDays - wholePeriods, 0.0, 1.0);
    partialYears = clampChecked(yearFraction - wholePeriods * step.periodYears, 0.0, step.periodYears);
  }
  step.periodFactor = growthFactor(growthRate, step.periodYears);
  step.wholePeriods = toInt64Checked(wholePeriods);
  if (step.remainder > 0) step.partialFactor = growthFactor(growthRate, partialYears);
  return step;
}

// Steps worked out on this thread, by the exact bits of what decides them: a run's quarters come
// back to the same few day counts. An entry holds only what its inputs decide, so whichever run
// filled it, a result reads the same.
struct RememberedStockStep {
  struct Inputs {
    uint64_t yearFractionBits = 0;
    uint64_t unitsBits = 0;
    uint64_t growthRateBits = 0;
    // No frequency has a period of 0 months, so an empty entry matches no valuation.
    int64_t dividendDistributionMonths = 0;
    TimeUnit unit = TimeUnit::year;

    bool operator==(const Inputs&) const = default;
  };

  Inputs inputs;
  StockStep step;
};

constexpr int stockStepSlotBits = 6;
thread_local std::array<RememberedStockStep, size_t{1} << stockStepSlotBits> rememberedStockSteps;

const StockStep& stockStepOver(const DateTime& from, const DateTime& to, int64_t dividendDistributionMonths,
                               const TimeSpan& span, double growthRate) {
  const int64_t days = accrualDays(from, to);
  const double yearFraction = days > 0 ? static_cast<double>(days) / static_cast<double>(daysInYear(yearOf(to))) : 0;
  // Bit for bit, so that -0 and NaN rates find only their own step.
  const RememberedStockStep::Inputs inputs{.yearFractionBits = std::bit_cast<uint64_t>(yearFraction),
                                           .unitsBits = std::bit_cast<uint64_t>(span.numOfUnits),
                                           .growthRateBits = std::bit_cast<uint64_t>(growthRate),
                                           .dividendDistributionMonths = dividendDistributionMonths,
                                           .unit = span.unit};
  RememberedStockStep& remembered =
      rememberedStockSteps[rememberedSlotOf(inputs.yearFractionBits, inputs.growthRateBits, stockStepSlotBits)];
  if (remembered.inputs != inputs) {
    remembered.step = stockStepOf(yearFraction, dividendDistributionMonths, span, growthRate);
    remembered.inputs = inputs;
  }
  return remembered.step;
}

// The stretch valued last on this thread, which the stocks valued at one checkpoint share: found
// by its instants, before any day is counted.
struct RememberedStretch {
  struct Inputs {
    int64_t toMicros = 0;
    int64_t fromMicros = 0;
    // No frequency has a period of 0 months, so the first stretch always looks its step up.
    int64_t dividendDistributionMonths = 0;
    uint64_t unitsBits = 0;
    uint64_t growthRateBits = 0;
    TimeUnit unit = TimeUnit::year;
    bool fromUtc = false;
    bool toUtc = false;

    bool operator==(const Inputs&) const = default;
  };

  Inputs inputs;
  StockStep step;
};

thread_local RememberedStretch rememberedStretch;

const StockStep& stockStepBetween(const DateTime& from, const DateTime& to, int64_t dividendDistributionMonths,
                                  const TimeSpan& span, double growthRate) {
  RememberedStretch& remembered = rememberedStretch;
  const RememberedStretch::Inputs inputs{.toMicros = to.microsecondsSinceEpoch(),
                                         .fromMicros = from.microsecondsSinceEpoch(),
                                         .dividendDistributionMonths = dividendDistributionMonths,
                                         .unitsBits = std::bit_cast<uint64_t>(span.numOfUnits),
                                         .growthRateBits = std::bit_cast<uint64_t>(growthRate),
                                         .unit = span.unit,
                                         .fromUtc = from.isUtc(),
                                         .toUtc = to.isUtc()};
  if (remembered.inputs != inputs) {
    remembered.step = stockStepOver(from, to, dividendDistributionMonths, span, growthRate);
    remembered.inputs = inputs;
  }
  return remembered.step;
}

// Grows `value` period by period and settles each dividend: paid out, or bought back into the
// holding when `reinvest`. Inlined: every valuation of a stock ends here.
[[gnu::always_inline]] inline StockReturnResult stockReturnsOver(const StockStep& step, bool reinvest,
                                                                 double dividendYield, double value) {
  StockReturnResult result{value, 0, 0};
  // Dividends beyond rounding noise leave the holding or are bought back into it.
  const auto settle = [&](double grown, double dividend) {
    result.capitalGrowth += grown - result.newValue;
    result.newValue = grown;
    if (FinancialCalculator::isCloseToZero(dividend)) return;
    result.dividends += dividend;
    if (reinvest) result.newValue = grown + dividend;
  };
  for (int64_t i = 0; i < step.wholePeriods; ++i) {
    const double grown = result.newValue * step.periodFactor;
    settle(grown, grown * dividendYield * step.periodYears);
  }
  if (step.remainder > 0) {
    // The partial dividend is paid on the value before the partial growth.
    const double dividend = result.newValue * dividendYield * step.periodYears * step.remainder;
    settle(result.newValue * step.partialFactor, dividend);
  }
  return result;
}

}  // namespace

int64_t StockCalculator::dividendDistributionMonths(Frequency frequency) {
  return monthsSpanned(frequency).value_or(12);
}

StockReturnResult StockCalculator::accrue(const DateTime& to, Frequency frequency, bool reinvest, const DateTime& from,
                                          const TimeSpan& span, double growthRate, double dividendYield, double value) {
  if (!(span.numOfUnits > 0)) return {value, 0, 0};
  // A frequency's distribution period is at least a month, so only computeStockReturns checks it.
  return stockReturnsOver(stockStepBetween(from, to, dividendDistributionMonths(frequency), span, growthRate), reinvest,
                          dividendYield, value);
}

StockReturnResult StockCalculator::computeStockReturns(double yearFraction, int64_t dividendDistributionMonths,
                                                       bool reinvest, const TimeSpan& span, double growthRate,
                                                       double dividendYield, double value, std::string_view holdingId) {
  if (!(span.numOfUnits > 0)) return {value, 0, 0};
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

std::vector<EntityPtr> StockCalculator::transformWithReinvestment(ValuationSteps& /*steps*/, const EntityPtr& entity,
                                                                  const TimeSpan& span,
                                                                  const std::vector<FinancialAssumption>& assumptions,
                                                                  const DateTime& to, bool reinvest,
                                                                  const DateTime& from) const {
  const BasicEntity* holding = holdingOfType(entity, EntityType::stock);
  if (holding == nullptr || holding->value < 0) return {};
  const double dividendYield = requiredAssumptionOfType(assumptions, AssumptionKind::dividendYield).annualRate;
  const double growthRate = requiredAssumptionOfType(assumptions, AssumptionKind::capitalGrowthRate).annualRate;
  const StockReturnResult result =
      accrue(to, holding->eventFrequency, reinvest, from, span, growthRate, dividendYield, holding->value);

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
