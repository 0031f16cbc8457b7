#pragma once

#include "engine/plan/financial_plan.h"
#include "engine/state/current_financial_state.h"

namespace kestrova::engine {

// Copies of a simulation's inputs for one worker, whose flows, accounts, holdings, assets and
// debts are objects of their own: the originals are shared by every worker, and each copy of a
// pointer to them that a run makes writes a reference count which the other workers' runs write
// too, so that cores would pass the same memory back and forth. Everything else is shared.
FinancialPlan workerOwnCopy(const FinancialPlan& plan);
CurrentFinancialState workerOwnCopy(const CurrentFinancialState& state);

}  // namespace kestrova::engine
