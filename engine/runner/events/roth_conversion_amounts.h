#pragma once

#include <cstdint>
#include <optional>

#include "engine/base/date_time.h"
#include "engine/plan/roth_conversion_strategy.h"
#include "engine/runner/events/roth_conversion_moves.h"
#include "engine/runner/state/run_state.h"

namespace kestrova::engine {

class RunContext;

// How much one strategy converts this year.
struct RothConversionAmountDecision {
  // 0 means no conversion.
  double amount = 0;
  // The distinct candidates the tax-driven kinds priced, the year without a conversion included.
  int64_t candidatesEvaluated = 0;
};

// The most a tax-driven strategy may try this year.
struct RothConversionCapResolution {
  // The sources' summed balance.
  double sourceBalance = 0;
  // The strategy's yearly cap after inflation; none without a cap.
  std::optional<double> inflationAdjustedCap;
  // The smaller of the cap and the balance, rounded down to whole dollars; negative for a
  // negative balance.
  int64_t maxCandidate = 0;
};

// The amount the strategy converts in the year of `time`: a scheduled entry as it stands after
// inflation, or the result of a search on candidates priced by the year's settlement, which
// leaves `state` as it was. 0 when the strategy is not active in the year. Throws StateError
// (or the funding's InsufficientFundsError) when the year cannot be settled without a
// conversion.
RothConversionAmountDecision computeRothConversionAmount(RunContext& run, RunState& state, const DateTime& time,
                                                         const RothConversionStrategy& strategy,
                                                         const ValidatedRothConversion& conversion);

RothConversionCapResolution resolveRothConversionCap(RunContext& run, const RunState& state, const DateTime& time,
                                                     const std::optional<double>& maxAnnualConversion,
                                                     const RothConversionStrategy& strategy,
                                                     const ValidatedRothConversion& conversion);

// `amount` grown with inflation from January 1 of the strategy's start year (or the plan start,
// when later or without a start year) to January 1 of `time`'s year, when the strategy is
// inflation-adjusted.
double inflationAdjustedRothAmount(RunContext& run, const DateTime& time, const RothConversionStrategy& strategy,
                                   double amount);

}  // namespace kestrova::engine
