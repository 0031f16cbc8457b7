#pragma once

#include <qcoro/qcorotask.h>

#include <string>

#include "app/plan/plan_account_repair.h"
#include "app/reactive/provider_container.h"
#include "app/state/plans/plans_provider.h"
#include "engine/state/current_financial_state.h"

namespace kestrova::app {

// What the plans would lose if the state were `updated`: the impacts of every plan added up, in
// list order.
PlanReferenceRepairImpact accountDeletionImpact(const PlanList& plans, const engine::CurrentFinancialState& updated);

// Deletes a cash or investment account from today's finances and strips it from every stored
// plan, in one write unit: the state and the plans are read fresh inside it, so a plan changed
// since a preview is repaired as it now is, and a failure keeps both as they were. Publishes the
// state and the plans as stored afterwards.
QCoro::Task<> deleteAccountRepairingPlans(reactive::ProviderContainer& container, std::string accountId);

}  // namespace kestrova::app
