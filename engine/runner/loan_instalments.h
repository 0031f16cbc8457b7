#pragma once

#include <cstdint>
#include <string_view>

#include "engine/base/date_time.h"
#include "engine/runner/plan_events.h"
#include "engine/runner/run_state.h"
#include "engine/state/entity.h"

namespace kestrova::engine {

class RunContext;

// A loan paid monthly out of the household's money: an asset's loan or a debt.
struct LoanInstalments {
  // The asset or debt that owes the loan; the payment's records name it.
  const Entity& owedBy;
  // The key under which the tax record names the owing entity's id ("assetId", "debtId").
  std::string_view owedByKey;
  double annualRate = 0;
  double balance = 0;
  double payment = 0;
};

// The monthly instalments that fell due in the event's window, counted from the loan's start or
// else the plan's start.
int64_t loanInstalmentsDue(RunContext& run, const CheckPointEvent& event, const DateTime& loanStart);

// Pays `due` instalments of the loan as one debt expense through the withdrawal waterfall, keeps
// it among the period's derived entities when the run keeps detail, reports it for taxes, and
// returns the balance left. Throws StateError when a payment does not cover a month's interest.
double payLoanInstalments(RunContext& run, RunState& state, const CheckPointEvent& event, int64_t due,
                          const LoanInstalments& loan);

}  // namespace kestrova::engine
