#pragma once

#include <optional>

#include "engine/base/date_time.h"
#include "engine/plan/deposit_rule.h"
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
// Puts `amount` into cash under `rule`, crediting each receiving entity's interest up to `time`
// first. Opens the income cash pool with the amount when no cash accepts deposits.
void creditCash(RunContext& run, RunState& state, const DateTime& time, double amount, const DepositRule& rule);
// The same under the set-up's rule for incomes of `type`, whose preferred cash is found by number.
void creditCash(RunContext& run, RunState& state, const DateTime& time, double amount, IncomeType type);
// Opens the shared "income_pool" cash entity at `time` with `value`, replacing any pool.
void openIncomeCashPool(RunContext& run, RunState& state, const DateTime& time, double value = 0.0);

}  // namespace kestrova::engine
