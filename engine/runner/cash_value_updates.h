#pragma once

#include "engine/runner/preview_accrual_profiles.h"
#include "engine/state/asset.h"
#include "engine/state/basic_entity.h"
#include "engine/state/entity.h"

// Value changes of a run's cash and assets that reuse the entity where the run alone holds it.

namespace kestrova::engine {

// Gives the cash entity in `slot`, an entry of an entities map that holds `cash`, the balance
// `value`. The entity changes in place when this thread made it here and only the slot and that
// record hold it, so that no recorded result, no other map and no set-up can see it change; else
// the slot gets a changed copy, which is recorded so that the next change may happen in place.
// With `leanProfiles`, the run's, a holding that its lean valuation made and holdsAlone changes
// in place as well, and stays that valuation's to change.
void setCashValue(EntityPtr& slot, const BasicEntity& cash, double value,
                  PreviewAccrualProfiles* leanProfiles = nullptr);

// Gives the asset in `slot`, an entry of an entities map that holds `asset` or nothing yet, the
// market value `currentValue` and the loan balance `loanBalance` as Asset::copyWith would, by
// the rule of setCashValue.
void setAssetValues(EntityPtr& slot, const Asset& asset, double currentValue, double loanBalance);

}  // namespace kestrova::engine
