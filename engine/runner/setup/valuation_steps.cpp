/*
 * Looks up valuation steps by the bits of their inputs and works one out only when its entry holds
 * other inputs. A stock step passes two stages: stock compares the stretch with the last one, and
 * on a difference stockOfYearFraction counts the days and tries the slot table. A new step
 * overwrites the old entry, so a returned reference holds its values only until a later call
 * replaces them.
 */
#include "engine/runner/setup/valuation_steps.h"

#include <bit>
#include <cstdint>

namespace kestrova::engine {

[[gnu::noinline]] const CompoundStep& ValuationSteps::compoundAfresh(RememberedCompound& remembered,
                                                                     const CompoundInputs& inputs, const TimeSpan& span,
                                                                     double annualRate) {
  remembered.step = FinancialCalculator::compoundStepOf(span, annualRate);
  // Stored after the step, so that if working it out throws, the entry still pairs its old inputs
  // with its old step.
  remembered.inputs = inputs;
  return remembered.step;
}

const StockStep& ValuationSteps::stock(const DateTime& from, const DateTime& to, int64_t dividendDistributionMonths,
                                       const TimeSpan& span, double growthRate) {
  const StretchInputs inputs{.toMicros = to.microsecondsSinceEpoch(),
                             .fromMicros = from.microsecondsSinceEpoch(),
                             .dividendDistributionMonths = dividendDistributionMonths,
                             .unitsBits = std::bit_cast<uint64_t>(span.numOfUnits),
                             .growthRateBits = std::bit_cast<uint64_t>(growthRate),
                             .unit = span.unit,
                             .fromUtc = from.isUtc(),
                             .toUtc = to.isUtc()};
  // The UTC flags are compared too, since one instant can fall on different calendar days in UTC
  // and local time.
  if (lastStretch_ != inputs) {
    lastStretchStep_ = stockOfYearFraction(from, to, dividendDistributionMonths, span, growthRate);
    lastStretch_ = inputs;
  }
  return lastStretchStep_;
}

const StockStep& ValuationSteps::stockOfYearFraction(const DateTime& from, const DateTime& to,
                                                     int64_t dividendDistributionMonths, const TimeSpan& span,
                                                     double growthRate) {
  const double yearFraction = stretchYearFraction(from, to, years_);
  // Bit for bit, so that -0 and NaN rates find only their own step.
  const StockInputs inputs{.yearFractionBits = std::bit_cast<uint64_t>(yearFraction),
                           .unitsBits = std::bit_cast<uint64_t>(span.numOfUnits),
                           .growthRateBits = std::bit_cast<uint64_t>(growthRate),
                           .dividendDistributionMonths = dividendDistributionMonths,
                           .unit = span.unit};
  // The slot depends on the year fraction and growth rate alone, so monthly and quarterly stocks
  // of one stretch and rate share it and replace each other; comparing the full inputs keeps their
  // steps apart.
  RememberedStock& remembered = stock_[rememberedSlotOf(inputs.yearFractionBits, inputs.growthRateBits, stockSlotBits)];
  if (remembered.inputs != inputs) {
    remembered.step = stockStepOf(yearFraction, dividendDistributionMonths, span, growthRate);
    remembered.inputs = inputs;
  }
  return remembered.step;
}

}  // namespace kestrova::engine
