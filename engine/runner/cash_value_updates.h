#pragma once

#include "engine/state/basic_entity.h"
#include "engine/state/entity.h"

namespace kestrova::engine {

// Gives the cash entity in `slot`, an entry of an entities map that holds `cash`, the balance
// `value`. The entity changes in place when this thread made it here and only the slot and that
// record hold it, so that no recorded result, no other map and no set-up can see it change; else
// the slot gets a changed copy, which is recorded so that the next change may happen in place.
void setCashValue(EntityPtr& slot, const BasicEntity& cash, double value);

}  // namespace kestrova::engine
