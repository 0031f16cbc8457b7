/*
 * Turns a span and a yearly rate into a compound step and applies it to a balance. The step does
 * not depend on the value, so one step can serve many balances. Day spans and longer units take
 * separate paths, and a total loss is settled before either.
 */
#include "engine/runner/setup/financial_calculator.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/base/numbers.h"
#include "engine/runner/state/span_length.h"
#include "engine/state/casting.h"

namespace kestrova::engine {
namespace {

// The rate per unit of a month, quarter or year span.
double ratePerUnit(TimeUnit unit, double annualRate) {
  switch (unit) {
    case TimeUnit::month: return std::pow(1 + annualRate, 1.0 / 12) - 1;
    case TimeUnit::quarter: return std::pow(1 + annualRate, 1.0 / 4) - 1;
    default: return annualRate;
  }
}

}  // namespace

CompoundStep FinancialCalculator::compoundStepOf(const TimeSpan& span, double annualRate) {
  TimeSpan effective = span;
  const double days = spanInDays(span);
  // A span built from a month or less of calendar days accrues by the day.
  if (days > 0 && days < 32) effective = {TimeUnit::day, days};

  // This stands ahead of the powers because a negative base with a fractional exponent gives NaN.
  // A span of zero length loses nothing and goes on to a factor of 1.
  if (effective.numOfUnits > 0 && annualRate <= -1) return {.kind = CompoundStep::Kind::totalLoss};

  if (effective.unit == TimeUnit::day) {
    const double t = effective.numOfUnits / 365;
    if (annualRate == 0 || std::fabs(annualRate) <= 0.1) {
      return {.kind = CompoundStep::Kind::simpleInterest, .rate = annualRate, .years = t};
    }
    return {.factor = std::pow(1 + annualRate, t)};
  }
  return {.factor = growthPow(1 + ratePerUnit(effective.unit, annualRate), effective.numOfUnits)};
}

CompoundResult FinancialCalculator::computeCompoundBalance(const TimeSpan& span, double value, double annualRate) {
  return compoundStepOf(span, annualRate).applyTo(value);
}

double FinancialCalculator::growthPow(double base, double exponent) {
  // The condition is negated so that a NaN argument also goes to std::pow.
  if (!(exponent >= 1 && base <= 1.5)) return std::pow(base, exponent);
  // An infinite exponent throws here instead of looping without end.
  const int64_t whole = toInt64Checked(exponent);
  const double fraction = exponent - static_cast<double>(whole);
  double factor = 1;
  for (int64_t i = 0; i < whole; ++i) factor *= base;
  // For base 1.04 and exponent 2.5 the loop gives 1.04 * 1.04 = 1.0816, and the half unit
  // multiplies it by 1.02, giving 1.103232.
  if (fraction != 0) factor *= 1 + (base - 1) * fraction;
  return factor;
}

ArgumentError FinancialCalculator::holdingArgumentError(std::string_view name, std::string_view message,
                                                        std::string_view value, std::string_view holdingId) {
  std::string text = invalidArgumentMessage(name, message, value);
  text.append(" (holding ").append(holdingId).append(")");
  return ArgumentError(text, std::string(name));
}

const BasicEntity* FinancialCalculator::holdingOfType(const EntityPtr& entity, EntityType type) {
  const auto* holding = dynCast<BasicEntity>(entity.get());
  return holding != nullptr && holding->entityType() == type ? holding : nullptr;
}

}  // namespace kestrova::engine
