#pragma once

#include "engine/base/date_time.h"
#include "engine/runner/state/prior_year_end_balances.h"
#include "engine/runner/state/run_state.h"
#include "engine/state/investment_account.h"

namespace kestrova::engine {

class FinancialPlanRunner;
class RunContext;

// Sets the balance of each account `balances` keeps one for to what its entities hold now.
void recordYearEndBalances(RunContext& run, const RunState& state, PriorYearEndBalances& balances);

// Takes, on January 1, each pre-tax account's minimum for the year: its prior year-end balance
// over the divisor of its owner's age, less what the account has paid out this year, at most
// what it holds. Each amount is sold out of the account and deposited into the household's cash
// as taxable income.
void applyRequiredMinimumDistributions(RunContext& run, RunState& state, const DateTime& time,
                                       const PriorYearEndBalances& priorYearEndBalances);

// Sells `amount` out of `account` alone, booked as a required distribution, and deposits it into
// cash. Returns the amount taken; 0.0 for 0.01 or less. Throws InsufficientFundsError when the
// account cannot pay it.
double withdrawRequiredMinimumDistributionFromAccount(RunContext& run, RunState& state,
                                                      const InvestmentAccount& account, const DateTime& time,
                                                      double amount);

// Reads the year's distribution rules at its tax event, so that rules which cannot be read fail
// the run in that year. Changes nothing.
void diagnoseRequiredMinimumDistributionShortfalls(const RunContext& run, const DateTime& time);

}  // namespace kestrova::engine
