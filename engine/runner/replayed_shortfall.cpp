/*
 * Charges an amount to the income cash pool when the payment falls in the replayed past, opening
 * the pool first if there is none.
 */
#include "engine/runner/replayed_shortfall.h"

#include "engine/runner/cash_interest.h"
#include "engine/runner/cash_value_updates.h"
#include "engine/runner/entity_bookkeeping.h"
#include "engine/runner/income_deposits.h"
#include "engine/runner/run_context.h"
#include "engine/state/basic_entity.h"

namespace kestrova::engine {

bool coverReplayedShortfall(RunContext& run, RunState& state, const DateTime& time, double amount) {
  // False means that nothing was taken and the shortfall is still the caller's.
  if (!run.setup().isReplayedPast(time)) return false;
  if (basicEntityOfType(state.entity(incomeCashPoolId), EntityType::cash) == nullptr) {
    openIncomeCashPool(run, state, time);
  }
  // Interest up to the payment is credited on the old balance.
  advanceCashEntityTo(run, state, incomeCashPoolId, time);
  EntityPtr& slot = *state.entities.find(incomeCashPoolId);
  const BasicEntity& pool = *basicEntityOfType(slot.get(), EntityType::cash);
  // There is no floor at zero: a pool of 100 charged 250 is set to -150.
  setCashValue(slot, pool, pool.value - amount);
  return true;
}

}  // namespace kestrova::engine
