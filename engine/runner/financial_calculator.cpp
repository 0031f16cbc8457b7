#include "engine/runner/financial_calculator.h"

#include <cmath>
#include <string>

#include "engine/base/numbers.h"
#include "engine/base/remembered_power.h"
#include "engine/runner/span_length.h"
#include "engine/state/casting.h"

namespace kestrova::engine {
namespace {

// The rate per unit of a month, quarter or year span.
double ratePerUnit(TimeUnit unit, double annualRate) {
  switch (unit) {
    case TimeUnit::month: return rememberedPow(1 + annualRate, 1.0 / 12) - 1;
    case TimeUnit::quarter: return rememberedPow(1 + annualRate, 1.0 / 4) - 1;
    default: return annualRate;
  }
}

}  // namespace

CompoundResult FinancialCalculator::computeCompoundBalance(const TimeSpan& span, double value, double annualRate) {
  TimeSpan effective = span;
  const double days = spanInDays(span);
  // A span built from a month or less of calendar days accrues by the day.
  if (days > 0 && days < 32) effective = {TimeUnit::day, days};

  if (effective.numOfUnits > 0 && annualRate <= -1) return {0, -value};

  if (effective.unit == TimeUnit::day) {
    const double t = effective.numOfUnits / 365;
    if (annualRate == 0 || std::fabs(annualRate) <= 0.1) {
      const double growth = value * annualRate * t;
      return {value + growth, growth};
    }
    const double balance = value * rememberedPow(1 + annualRate, t);
    return {balance, balance - value};
  }

  const double factor = growthPow(1 + ratePerUnit(effective.unit, annualRate), effective.numOfUnits);
  const double balance = value * factor;
  return {balance, balance - value};
}

double FinancialCalculator::growthPow(double base, double exponent) {
  if (!(exponent >= 1 && base <= 1.5)) return rememberedPow(base, exponent);
  const int64_t whole = toInt64Checked(exponent);
  const double fraction = exponent - static_cast<double>(whole);
  double factor = 1;
  for (int64_t i = 0; i < whole; ++i) factor *= base;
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
