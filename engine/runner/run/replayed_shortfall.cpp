#include "engine/runner/run/replayed_shortfall.h"

#include "engine/runner/run/cash_interest.h"
#include "engine/runner/run/entity_bookkeeping.h"
#include "engine/runner/run/income_deposits.h"
#include "engine/runner/run/run_context.h"
#include "engine/state/basic_entity.h"

namespace kestrova::engine {

bool coverReplayedShortfall(RunContext& run, RunState& state, const DateTime& time, double amount) {
  if (!run.setup().isReplayedPast(time)) return false;
  if (!state.entities.cashHandleOf(incomeCashPoolId)) openIncomeCashPool(run, state, time);
  // Interest up to the payment is credited on the old balance.
  advanceCashEntityTo(run, state, incomeCashPoolId, time);
  const EntityHandle pool = *state.entities.cashHandleOf(incomeCashPoolId);
  state.entities.setValue(pool, state.entities.value(pool) - amount);
  return true;
}

}  // namespace kestrova::engine
