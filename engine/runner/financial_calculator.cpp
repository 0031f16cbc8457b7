#include "engine/runner/financial_calculator.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/numbers.h"
#include "engine/base/remembered_power.h"
#include "engine/base/remembered_slot.h"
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

// The step of computeCompoundBalance, worked out afresh.
CompoundStep compoundStepOf(const TimeSpan& span, double annualRate) {
  TimeSpan effective = span;
  const double days = spanInDays(span);
  // A span built from a month or less of calendar days accrues by the day.
  if (days > 0 && days < 32) effective = {TimeUnit::day, days};

  if (effective.numOfUnits > 0 && annualRate <= -1) return {.kind = CompoundStep::Kind::totalLoss};

  if (effective.unit == TimeUnit::day) {
    const double t = effective.numOfUnits / 365;
    if (annualRate == 0 || std::fabs(annualRate) <= 0.1) {
      return {.kind = CompoundStep::Kind::simpleInterest, .rate = annualRate, .years = t};
    }
    return {.factor = rememberedPow(1 + annualRate, t)};
  }
  return {.factor = FinancialCalculator::growthPow(1 + ratePerUnit(effective.unit, annualRate), effective.numOfUnits)};
}

// Steps worked out on this thread, by the exact bits of what decides them. An entry holds only
// what its inputs decide, and the empty entry is the empty step of its empty inputs.
struct RememberedCompoundStep {
  struct Inputs {
    uint64_t unitsBits = 0;
    uint64_t rateBits = 0;
    TimeUnit unit = TimeUnit::year;

    bool operator==(const Inputs&) const = default;
  };

  Inputs inputs;
  CompoundStep step;
};

constexpr int compoundStepSlotBits = 8;
thread_local std::array<RememberedCompoundStep, size_t{1} << compoundStepSlotBits> rememberedCompoundSteps;

// Works the step out into `remembered`. Out of line: nearly every step is remembered, and the
// look-up then needs no frame.
[[gnu::noinline]] const CompoundStep& rememberAfresh(RememberedCompoundStep& remembered,
                                                     const RememberedCompoundStep::Inputs& inputs, const TimeSpan& span,
                                                     double annualRate) {
  remembered.step = compoundStepOf(span, annualRate);
  remembered.inputs = inputs;
  return remembered.step;
}

// compoundStepOver, inlined into computeCompoundBalance.
inline const CompoundStep& rememberedCompoundStep(const TimeSpan& span, double annualRate) {
  // Bit for bit, so that -0 and NaN rates find only their own step.
  const RememberedCompoundStep::Inputs inputs{.unitsBits = std::bit_cast<uint64_t>(span.numOfUnits),
                                              .rateBits = std::bit_cast<uint64_t>(annualRate),
                                              .unit = span.unit};
  RememberedCompoundStep& remembered =
      rememberedCompoundSteps[rememberedSlotOf(inputs.unitsBits, inputs.rateBits, compoundStepSlotBits)];
  if (remembered.inputs == inputs) [[likely]]
    return remembered.step;
  return rememberAfresh(remembered, inputs, span, annualRate);
}

}  // namespace

CompoundResult FinancialCalculator::computeCompoundBalance(const TimeSpan& span, double value, double annualRate) {
  return rememberedCompoundStep(span, annualRate).applyTo(value);
}

const CompoundStep& FinancialCalculator::compoundStepOver(const TimeSpan& span, double annualRate) {
  return rememberedCompoundStep(span, annualRate);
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
