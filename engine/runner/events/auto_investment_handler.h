#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/plan/auto_investment.h"
#include "engine/runner/schedule/plan_events.h"
#include "engine/runner/state/holding_accounts.h"
#include "engine/runner/state/owner_numbering.h"
#include "engine/runner/state/run_state.h"
#include "engine/state/entity.h"
#include "engine/state/investment_account.h"

namespace kestrova::engine {

class RunContext;

// Invests up to `requestedAmount` from the rule's source cash into its target account, within
// the cash that the floors, the cash policy's minimum and the year's tax reserve leave free and
// within the owner's yearly contribution limit; what the limit turns away goes to the owner's
// taxable overflow account when there is exactly one. Returns (invested in the overflow account,
// invested in the target); (0, 0) with the source unchanged when nothing could be invested.
std::pair<double, double> handleAutoInvestmentEvent(RunContext& run, RunState& state, const AutoInvestmentEvent& event,
                                                    double requestedAmount);

// What a fixed-amount rule asks for at the event ending at `bucketEnd`: one occurrence, or in
// interval precision the sum of the occurrences after `windowStart`. Each occurrence's amount
// follows inflation to January 1 of its year when the rule does.
double fixedAutoInvestmentRequestedAmount(RunContext& run, const FixedAmountAutoInvestment& rule,
                                          const DateTime& bucketEnd, const DateTime& windowStart);

// What may be invested from the entry `source` now: above its account's floor, the household's floor
// (the withdrawal policy's minimum total cash, raised to the cash policy's retained minimum while
// that policy is active) and the tax reserve of `time`'s year, `year` in UTC.
double availableCashForAutoInvestment(RunContext& run, const RunState& state, const DateTime& time, int64_t year,
                                      EntityHandle source);
// The one taxable investment account with holdings that the owner owns, else the one such
// account nobody owns; none when there is not exactly one. Remembered per owner until the
// household's next transition, and valid until then.
const std::optional<NumberedAccount>& overflowTaxableAccountFor(RunContext& run, OwnerNumber owner);
}  // namespace kestrova::engine
