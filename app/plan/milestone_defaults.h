#pragma once

#include <optional>
#include <vector>

#include "engine/plan/financial_plan.h"
#include "engine/state/user_account_context.h"

namespace kestrova::app {

// A member's unset milestone values default to retirement in the year the member turns 65, in
// the birth month, and a longevity age of 95.

// The plan with an explicit milestone entry, defaults filled in, for every household member a
// retirement anchor of an income, expense or automatic investment names, and for the members of
// `additionalAnchors` (the anchor an editor is about to set), so every anchor resolves to a
// stored date. Members the household lacks are skipped; the very same plan when nothing is
// written.
engine::FinancialPlanPtr materializeDefaultMilestonesForAnchors(
    const engine::FinancialPlanPtr& plan, const engine::UserAccountContext* household,
    const std::vector<std::optional<engine::DateAnchor>>& additionalAnchors = {});

// The milestones without their default values, so that an explicit default and an unset value
// compare equal; an entry left with nothing is dropped. Without a member only the longevity
// default is known.
engine::PlanMilestones canonicalizeMilestonesForComparison(const engine::PlanMilestones& milestones,
                                                           const engine::UserAccountContext* household);

}  // namespace kestrova::app
