/*
 * Works out a compound step the look-up did not find and stores it over whatever its slot held.
 */
#include "engine/runner/valuation_steps.h"

namespace kestrova::engine {

[[gnu::noinline]] const CompoundStep& ValuationSteps::compoundAfresh(RememberedCompound& remembered,
                                                                     const CompoundInputs& inputs, const TimeSpan& span,
                                                                     double annualRate) {
  // Computed before the inputs change, so a throw leaves the old pair matching.
  remembered.step = FinancialCalculator::compoundStepOf(span, annualRate);
  remembered.inputs = inputs;
  return remembered.step;
}

}  // namespace kestrova::engine
