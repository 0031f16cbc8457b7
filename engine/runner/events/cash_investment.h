#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/runner/setup/auto_investment_target.h"
#include "engine/runner/setup/present_targets.h"
#include "engine/runner/state/run_state.h"
#include "engine/state/entity.h"
#include "engine/state/investment_account.h"

// Moving the household's cash into an investment account, for automatic investments and the cash
// policy's surplus alike.

namespace kestrova::engine {

class RunContext;

// Those of `targets`, an account's purchase targets or null, whose holdings the run still has, in
// target order; `targets` must outlive the answer.
PresentTargets presentTargets(const RunState& state, const std::vector<AutoInvestmentTarget>* targets);
// Whether the run still has a holding of any of `targets`, an account's purchase targets.
bool hasPresentTarget(const RunState& state, const std::vector<AutoInvestmentTarget>& targets);
// Adds `amount` to the targets' holdings by their weights (equal shares when the weights sum to 0),
// the last target taking the exact remainder, raising the cost basis of cash, stock and bond
// holdings and opening short-term lots for stock and bond. Shares of 0.01 or less are skipped
// and left to the later targets. Returns the amount added.
double investIntoTargets(RunState& state, const std::vector<AutoInvestmentTarget>& targets, const DateTime& time,
                         double amount);
// Moves `amount` out of the cash entry `source` into the holdings of the account whose purchase
// targets are `targets` (null for an account without holdings) by their fixed weights, raising the
// cost basis of cash, stock and bond holdings and opening short-term lots for stock and bond. Shares
// of 0.01 or less are skipped and what is left goes back to the source. Returns the amount
// invested; 0, with nothing changed, when the account has no holding left in the run.
double transferCashToTargets(RunState& state, const std::vector<AutoInvestmentTarget>* targets, const DateTime& time,
                             double amount, EntityHandle source);

// The cash of the entry `source` above its account's floor and above `minimumTotalCash` plus
// `reserve` of the household's.
double availableSourceCash(RunContext& run, const RunState& state, EntityHandle source,
                           std::optional<double> minimumTotalCash, double reserve);
// The tax still to be paid on the year's taxable income so far; 0 once the year is settled.
double autoInvestmentTaxReserve(RunContext& run, int64_t year);

}  // namespace kestrova::engine
