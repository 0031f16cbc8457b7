/*
 * Charges the unpaid part of a payment in the replayed days to the income cash pool, opening the
 * pool first if needed.
 */
#include "engine/runner/run/replayed_shortfall.h"

#include "engine/runner/run/cash_interest.h"
#include "engine/runner/run/entity_bookkeeping.h"
#include "engine/runner/run/income_deposits.h"
#include "engine/runner/run/run_context.h"
#include "engine/state/basic_entity.h"

namespace kestrova::engine {

bool coverReplayedShortfall(RunContext& run, RunState& state, const DateTime& time, double amount) {
  if (!run.setup().isReplayedPast(time)) return false;
  const std::optional<EntityHandle> held = incomeCashPoolIn(state.entities);
  if (!held || !state.entities.cashHandleAt(*held)) openIncomeCashPool(run, state, time);
  // Looked up again, as `held` is still empty when there was no pool before the opening above.
  const EntityHandle pool = *incomeCashPoolIn(state.entities);
  // Interest up to the payment is credited on the old balance.
  advanceCashEntityTo(run, state, pool, time);
  // No floor at zero: 100 less 250 leaves -150.
  state.entities.setValue(pool, state.entities.value(pool) - amount);
  return true;
}

}  // namespace kestrova::engine
