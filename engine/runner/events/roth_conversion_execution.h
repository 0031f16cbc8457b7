#pragma once

#include <optional>

#include "engine/plan/roth_conversion_strategy.h"
#include "engine/runner/events/roth_conversion_moves.h"
#include "engine/runner/schedule/plan_events.h"
#include "engine/runner/state/run_state.h"

namespace kestrova::engine {

class RunContext;

// At the year's conversion event, the first strategy active in the year converts its amount
// from its sources, in order, into the destination's holdings. Nothing happens when that
// strategy fails validation, even when a later one would pass. Throws what the amount
// computation or the withdrawal throws.
void handleRothConversionEvent(RunContext& run, RunState& state, const RothConversionEvent& event);

// The strategy's sources and the destination's targets; none when a source is missing or not a
// traditional IRA, 401(k), 403(b) or 457(b), when there is no source, when the destination is
// not a Roth IRA, or when none of its targets is left in the run.
std::optional<ValidatedRothConversion> validateRothConversion(RunContext& run, const RunState& state,
                                                              const RothConversionStrategy& strategy);

}  // namespace kestrova::engine
