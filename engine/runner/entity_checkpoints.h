#pragma once

#include <cstdint>

#include "engine/runner/plan_events.h"
#include "engine/runner/run_state.h"

namespace kestrova::engine {

class FinancialPlanRunner;

// Values a holding (or a plain asset or debt) up to the checkpoint: growth, dividends, interest,
// cost basis, holding periods and paid-out dividends. Returns the number of derived entities.
int64_t handleCheckPointEvent(FinancialPlanRunner& runner, RunState& state, const CheckPointEvent& event);

}  // namespace kestrova::engine
