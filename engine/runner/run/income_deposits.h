#pragma once

#include <optional>

#include "engine/base/date_time.h"
#include "engine/runner/schedule/plan_events.h"
#include "engine/runner/state/income_cash_pool.h"
#include "engine/runner/state/run_state.h"
#include "engine/state/entity.h"
#include "engine/state/income.h"

namespace kestrova::engine {

class RunContext;

// Pays one occurrence (or aggregated bucket) of `income`, the entity of `event`, into cash by
// the plan's deposit rule and reports it for tax, in the bucket slot of `source`, the handle of
// the income's id, when it has one. Returns the net amount deposited; 0.0 when the owner has died
// or the amount is about zero.
double handleIncomeEvent(RunContext& run, RunState& state, const CheckPointEvent& event, const Income& income,
                         std::optional<EntityHandle> source);
// Puts `amount` into the first cash that accepts deposits, crediting the receiving entity's
// interest up to `time` first. Opens the income cash pool with the amount when no cash accepts
// deposits.
void creditCash(RunContext& run, RunState& state, const DateTime& time, double amount);
// The same under the set-up's rule for incomes of `type`: its preferred cash, found by number,
// first, or a split over all cash that accepts deposits, crediting each receiver's interest first.
void creditCash(RunContext& run, RunState& state, const DateTime& time, double amount, IncomeType type);
// Opens the shared "income_pool" cash entity at `time` with `value`, replacing any pool.
void openIncomeCashPool(RunContext& run, RunState& state, const DateTime& time, double value = 0.0);

}  // namespace kestrova::engine
