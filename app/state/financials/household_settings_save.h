#pragma once

#include <qcoro/qcorotask.h>

#include "app/data/global_settings.h"
#include "app/plan/plan_user_references.h"
#include "app/reactive/provider_container.h"

namespace kestrova::app {

// Stores the settings after the household changed: plans and the current financial state that
// named a removed member are rewritten in the same write unit as the settings, then reloaded.
// A unit that fails keeps nothing and shows the stored settings again before its error reaches
// the caller.
QCoro::Task<> saveHouseholdSettings(reactive::ProviderContainer& container, GlobalSettings settings,
                                    UserIdSet removedUserIds);

}  // namespace kestrova::app
