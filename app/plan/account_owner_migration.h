#pragma once

#include <memory>

#include "app/plan/plan_user_references.h"
#include "engine/state/current_financial_state.h"

namespace kestrova::app {

// The state with the removed members taken out of every account's owners, and repeated owners
// named once. Unchanged accounts stay the same objects; the very same state when none changed.
std::shared_ptr<const engine::CurrentFinancialState> migrateCurrentFinancialStateForUserContextChanges(
    const std::shared_ptr<const engine::CurrentFinancialState>& state, const UserIdSet& removedUserIds);

// Those of `userIds`, in their order, that own at least one cash or investment account.
UserIdSet referencedUserIdsForPlans(const engine::CurrentFinancialState& state, const UserIdSet& userIds);

}  // namespace kestrova::app
