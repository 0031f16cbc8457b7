#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "engine/base/remembered_slot.h"
#include "engine/plan/time_span.h"
#include "engine/runner/financial_calculator.h"

namespace kestrova::engine {

// The valuation steps one run has worked out, by the exact bits of what decides them: a run
// values its holdings over the same few spans at the same few rates at every checkpoint. An
// entry holds only what its inputs decide, so a step read here is the step worked out afresh.
// Belongs to its run.
class ValuationSteps {
 public:
  // FinancialCalculator::compoundStepOf(span, annualRate).
  const CompoundStep& compound(const TimeSpan& span, double annualRate) {
    // Bit for bit, so that -0 and NaN rates find only their own step.
    const CompoundInputs inputs{.unitsBits = std::bit_cast<uint64_t>(span.numOfUnits),
                                .rateBits = std::bit_cast<uint64_t>(annualRate),
                                .unit = span.unit};
    RememberedCompound& remembered = compound_[rememberedSlotOf(inputs.unitsBits, inputs.rateBits, compoundSlotBits)];
    if (remembered.inputs == inputs) [[likely]]
      return remembered.step;
    return compoundAfresh(remembered, inputs, span, annualRate);
  }

 private:
  struct CompoundInputs {
    uint64_t unitsBits = 0;
    uint64_t rateBits = 0;
    TimeUnit unit = TimeUnit::year;

    bool operator==(const CompoundInputs&) const = default;
  };
  // The empty entry is the empty step of its empty inputs: an empty year span at 0 %.
  struct RememberedCompound {
    CompoundInputs inputs;
    CompoundStep step;
  };

  // Out of line: nearly every step is remembered, and the look-up then needs no frame.
  static const CompoundStep& compoundAfresh(RememberedCompound& remembered, const CompoundInputs& inputs,
                                            const TimeSpan& span, double annualRate);

  static constexpr int compoundSlotBits = 8;
  std::array<RememberedCompound, size_t{1} << compoundSlotBits> compound_{};
};

}  // namespace kestrova::engine
