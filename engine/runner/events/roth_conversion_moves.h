#pragma once

#include <vector>

#include "engine/base/date_time.h"
#include "engine/runner/setup/auto_investment_target.h"
#include "engine/runner/setup/present_targets.h"
#include "engine/runner/state/run_state.h"
#include "engine/state/investment_account.h"

namespace kestrova::engine {

class RunContext;

// A strategy whose accounts can take part in a conversion this year.
struct ValidatedRothConversion {
  // In the strategy's order; an id listed twice gives its account twice.
  std::vector<InvestmentAccountPtr> sourceAccounts;
  // The destination's purchase targets that the run still holds, in their order.
  PresentTargets rothTargets;
};

// Whether a conversion's draws reach the year's tax processor and the period's derived incomes
// and gains: a candidate tried on copies of the run's state reports and keeps nothing.
enum class ConversionTaxEffects { record, ignore };

// Takes up to `amount` out of `account` alone through the waterfall, past the early-withdrawal
// gate, booking each draw as "Roth IRA Conversion" income that does not count toward a required
// minimum. Returns what the account gave; 0 for 0.01 or less. Throws InsufficientFundsError when
// the waterfall cannot take what the account holds.
double withdrawFromAccountForConversion(RunContext& run, RunState& state, const InvestmentAccount& account,
                                        const DateTime& time, double amount,
                                        ConversionTaxEffects taxEffects = ConversionTaxEffects::record);

// Adds `amount` to the Roth account's holdings by the targets' weights.
void depositIntoRothAccount(RunState& state, const DateTime& time, const std::vector<AutoInvestmentTarget>& targets,
                            double amount);

}  // namespace kestrova::engine
