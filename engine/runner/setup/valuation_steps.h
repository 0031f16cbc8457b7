#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "engine/base/date_time.h"
#include "engine/base/remembered_slot.h"
#include "engine/plan/time_span.h"
#include "engine/runner/setup/financial_calculator.h"
#include "engine/runner/setup/stock_step.h"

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

  // The step of valuing a stock over `span` from `from` to `to` with dividends every
  // `dividendDistributionMonths`: stockStepOf with the stretch's fraction of its year.
  const StockStep& stock(const DateTime& from, const DateTime& to, int64_t dividendDistributionMonths,
                         const TimeSpan& span, double growthRate);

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

  struct StockInputs {
    uint64_t yearFractionBits = 0;
    uint64_t unitsBits = 0;
    uint64_t growthRateBits = 0;
    // No frequency has a period of 0 months, so an empty entry matches no valuation.
    int64_t dividendDistributionMonths = 0;
    TimeUnit unit = TimeUnit::year;

    bool operator==(const StockInputs&) const = default;
  };
  struct RememberedStock {
    StockInputs inputs;
    StockStep step;
  };
  // The stretch valued last, which the stocks valued at one checkpoint share: found by its
  // instants, before any day is counted.
  struct StretchInputs {
    int64_t toMicros = 0;
    int64_t fromMicros = 0;
    // No frequency has a period of 0 months, so the first stretch always looks its step up.
    int64_t dividendDistributionMonths = 0;
    uint64_t unitsBits = 0;
    uint64_t growthRateBits = 0;
    TimeUnit unit = TimeUnit::year;
    bool fromUtc = false;
    bool toUtc = false;

    bool operator==(const StretchInputs&) const = default;
  };

  const StockStep& stockOfYearFraction(const DateTime& from, const DateTime& to, int64_t dividendDistributionMonths,
                                       const TimeSpan& span, double growthRate);

  static constexpr int compoundSlotBits = 8;
  static constexpr int stockSlotBits = 6;
  std::array<RememberedCompound, size_t{1} << compoundSlotBits> compound_{};
  std::array<RememberedStock, size_t{1} << stockSlotBits> stock_{};
  StretchInputs lastStretch_;
  StockStep lastStretchStep_;
  RememberedYear years_;
};

}  // namespace kestrova::engine
