/*
 * Fills in default milestones first and resolves the retirement-linked dates second, so that a
 * link meets the milestones it counts from.
 */
#include "ui/editors/plan_item_placement.h"

#include "app/plan/milestone_defaults.h"
#include "engine/plan/anchor_resolution.h"

namespace kestrova::ui {

engine::FinancialPlanPtr withAnchorsResolved(const engine::FinancialPlanPtr& plan,
                                             const engine::UserAccountContext* household) {
  return engine::resolveDateAnchors(app::materializeDefaultMilestonesForAnchors(plan, household), household);
}

}  // namespace kestrova::ui
