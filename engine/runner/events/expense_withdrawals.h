#pragma once

#include "engine/runner/schedule/plan_events.h"
#include "engine/runner/state/run_state.h"
#include "engine/state/expense.h"

namespace kestrova::engine {

class RunContext;

// Pays one occurrence (or aggregated bucket) of `expense` by the plan's withdrawal rule for its
// type and reports it. Throws InsufficientFundsError when more than 0.01 stays unfunded, except
// in the replay of the days before today, where the rest overdraws cash (deductByPolicy).
void handleExpenseEvent(RunContext& run, RunState& state, const CheckPointEvent& event, const Expense& expense);

}  // namespace kestrova::engine
