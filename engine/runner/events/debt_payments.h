#pragma once

#include "engine/runner/schedule/plan_events.h"
#include "engine/runner/state/run_state.h"
#include "engine/state/debt.h"

namespace kestrova::engine {

class RunContext;

// Pays the debt's monthly payments due in the event's window as debt expenses, as an asset's loan
// is paid, and lowers its balance by their principal. Returns the debt's handle, which the caller
// marks valued.
EntityHandle handleDebtEvent(RunContext& run, RunState& state, const CheckPointEvent& event, const Debt& debt);

}  // namespace kestrova::engine
