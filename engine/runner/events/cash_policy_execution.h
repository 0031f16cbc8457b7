#pragma once

#include "engine/base/date_time.h"
#include "engine/plan/cash_policy_evaluation.h"
#include "engine/runner/run/run_context.h"
#include "engine/runner/settlement/cash_policy_booking.h"
#include "engine/runner/settlement/cash_policy_settlement_effects.h"
#include "engine/runner/state/run_state.h"

namespace kestrova::engine {

// The plan's cash band against the household's cash at `time`, less the automatic-investment tax
// reserve outside the settlement phase. Before today the band is empty and asks for nothing.
CashPolicyEvaluation evaluateCashPolicy(RunContext& run, const RunState& state, const DateTime& time,
                                        CashPolicyPhase phase);

// One pass of the cash policy. Restore and settlement sell holdings of the sale accounts, in
// order and around accounts the early-withdrawal gate keeps closed, into the policy's cash until
// the minimum is back; surplus and settlement invest the cash above the maximum into the
// policy's account, within the floors, the reserve and the owner's contribution limit.
// Throws ArgumentError for a route the run cannot use and StateError
// when a strict minimum stays unmet.
CashPolicySettlementEffects executeCashPolicy(RunContext& run, RunState& state, const DateTime& time,
                                              CashPolicyPhase phase, const CashPolicyBooking& booking = {});

// The settlement phase, run by the year's tax settlement.
CashPolicySettlementEffects settleCashPolicy(RunContext& run, RunState& state, const DateTime& time,
                                             const CashPolicyBooking& booking);

// settleCashPolicy for the runs of a set-up whose cash policy needs a settlement pass; none
// otherwise.
CashPolicySettlementHook cashPolicySettlementHookFor(const FinancialPlanRunner& setup);

}  // namespace kestrova::engine
