#pragma once

#include <cstdint>
#include <string_view>

#include "engine/base/date_time.h"
#include "engine/runner/schedule/plan_events.h"
#include "engine/runner/setup/amortization_calculator.h"
#include "engine/runner/state/run_state.h"
#include "engine/state/entity.h"

namespace kestrova::engine {

class RunContext;

// The monthly instalments of a loan that fell due in a window: an asset's loan or a debt.
struct LoanInstalments {
  // The asset or debt that owes the loan; the payment's records name it.
  const Entity& owedBy;
  // The key under which the tax record names the owing entity's id ("assetId", "debtId").
  std::string_view owedByKey;
  // The balance before the instalments, and what they paid.
  double balance = 0;
  AmortizationResult paid;
};

// The monthly instalments that fell due in the event's window, counted from the loan's start or
// else the plan's start.
int64_t loanInstalmentsDue(RunContext& run, const CheckPointEvent& event, const DateTime& loanStart);

// Pays what the instalments paid as one debt expense through the withdrawal waterfall, keeps it
// among the period's derived entities when the run keeps detail, reports it for taxes, and
// returns the balance left; nothing is paid, and the balance stays, when they paid a cent or less.
double payLoanInstalments(RunContext& run, RunState& state, const CheckPointEvent& event, const LoanInstalments& loan);

}  // namespace kestrova::engine
