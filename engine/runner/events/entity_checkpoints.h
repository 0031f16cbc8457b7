#pragma once

#include <cstdint>

#include "engine/runner/schedule/plan_events.h"
#include "engine/runner/state/run_state.h"

namespace kestrova::engine {

class RunContext;

// Values a holding (or a plain asset or debt) up to the checkpoint: growth, dividends, interest,
// cost basis, holding periods and paid-out dividends. Returns the number of derived entities.
int64_t handleCheckPointEvent(RunContext& run, RunState& state, const CheckPointEvent& event);

}  // namespace kestrova::engine
