#pragma once

#include "engine/base/date_time.h"
#include "engine/runner/state/run_state.h"

namespace kestrova::engine {

class RunContext;

// A run made today first replays the days before today on today's balances, and the balance
// reset on today's date puts them back: a payment dated in that replay that the household's
// money cannot cover stops nothing. Takes `amount`, what such a payment at `time` left unpaid,
// out of the income cash pool, which goes below zero (opened when there is none), so that the
// run sees the household out of funds as long as nothing restores it. Returns false and changes
// nothing for a payment dated today or later, whose shortfall stops the run.
bool coverReplayedShortfall(RunContext& run, RunState& state, const DateTime& time, double amount);

}  // namespace kestrova::engine
