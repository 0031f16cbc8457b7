#pragma once

#include <qcoro/qcorotask.h>
#include <functional>
#include <optional>
#include <string>

#include "app/reactive/provider_container.h"
#include "app/state/plans/plans_provider.h"
#include "engine/plan/financial_plan.h"

namespace kestrova::app {

// What the plan entries of the shell do to the stored plans. The shell asks the user and moves
// the selection; these only change the data.

// Stores a new plan named `name` (blank: "New Plan") for the household of the loaded settings,
// starting in the current local year of the app's clock. Yields the plan as stored.
QCoro::Task<engine::FinancialPlanPtr> createNamedPlan(reactive::ProviderContainer& container, std::string name);

// Stores a copy of `plan` with a new id and `name` (trimmed); a blank name stores nothing and
// yields none. Yields the copy as stored.
QCoro::Task<engine::FinancialPlanPtr> duplicatePlan(reactive::ProviderContainer& container,
                                                    engine::FinancialPlanPtr plan, std::string name);

// Makes the plan the default plan, or clears the default when it is the default already.
// Yields the default plan id after the change.
QCoro::Task<std::optional<std::string>> toggleDefaultPlan(reactive::ProviderContainer& container, std::string planId);

// Where the selection goes when `deletedId` goes: the first other plan of `plans`, none when no
// other is left.
std::optional<std::string> planSelectedAfterDeleting(const PlanList& plans, const std::string& deletedId);

// Gets the plan to select instead of the deleted one, none when no plan is left.
using MoveSelection = std::function<void(std::optional<std::string> nextPlanId)>;

// Deletes the plan: its unsaved changes go (another plan's stay), `moveSelection` runs at once
// with the plan chosen from the list as it is now, and the plan is deleted on the next turn of
// the event loop, so that nothing shows it while it goes; then its draft is dropped.
QCoro::Task<> deletePlan(reactive::ProviderContainer& container, std::string planId, MoveSelection moveSelection);

}  // namespace kestrova::app
