#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/plan/auto_investment.h"
#include "engine/runner/plan_events.h"
#include "engine/runner/run_state.h"
#include "engine/state/entity.h"
#include "engine/state/investment_account.h"

namespace kestrova::engine {

class RunContext;

// Invests up to `requestedAmount` from the rule's source cash into its target account, within
// the cash that the floors, the cash policy's minimum and the year's tax reserve leave free and
// within the owner's yearly contribution limit; what the limit turns away goes to the owner's
// taxable overflow account when there is exactly one. Returns (invested in the overflow account,
// invested in the target); (0, 0) with the source unchanged when nothing could be invested.
std::pair<double, double> handleAutoInvestmentEvent(RunContext& run, RunState& state,
                                                    const AutoInvestmentEvent& event, double requestedAmount);

// What a fixed-amount rule asks for at the event ending at `bucketEnd`: one occurrence, or in
// interval precision the sum of the occurrences after `windowStart`. Each occurrence's amount
// follows inflation to January 1 of its year when the rule does.
double fixedAutoInvestmentRequestedAmount(RunContext& run, const FixedAmountAutoInvestment& rule,
                                          const DateTime& bucketEnd, const DateTime& windowStart);

// Moves `amount` out of the source cash into the account's holdings by their fixed weights,
// raising the cost basis of cash, stock and bond holdings and opening short-term lots for stock
// and bond. Shares of 0.01 or less are skipped and what is left goes back to the source. Returns
// the amount invested; 0, with nothing changed, when the account has no holding left in the run.
double transferCashToAccount(RunContext& run, RunState& state, const std::string& accountId,
                             const DateTime& time, double amount, const std::string& sourceCashEntityId);

// What may be invested from `source` now: above its account's floor, the household's floor
// (the withdrawal policy's minimum total cash, raised to the cash policy's retained minimum while
// that policy is active) and the year's tax reserve.
double availableCashForAutoInvestment(RunContext& run, const RunState& state, const DateTime& time,
                                      const Entity& source);
// `source`'s cash above its account's floor and above `minimumTotalCash` plus `reserve` of the
// household's.
double availableSourceCash(RunContext& run, const RunState& state, const Entity& source,
                           std::optional<double> minimumTotalCash, double reserve);
// The tax still to be paid on the year's taxable income so far; 0 once the year is settled.
double autoInvestmentTaxReserve(RunContext& run, const DateTime& time);

// The one taxable investment account with holdings that the owner owns, else the one such
// account nobody owns; none when there is not exactly one. Remembered per owner until the
// household's next transition.
std::optional<std::string> overflowTaxableAccountFor(RunContext& run, const std::string& ownerId);
// The account's owners as the run knows them now, else as the start state names them.
std::vector<std::string> currentAccountOwnerIds(const RunContext& run, const InvestmentAccount& account);

}  // namespace kestrova::engine
