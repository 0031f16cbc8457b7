#pragma once

#include "app/plan/plan_user_references.h"
#include "engine/plan/financial_plan.h"

namespace kestrova::app {

// Which user references of a plan go and which move to another member.
struct PlanUserChanges {
  UserIdSet removedUserIds;
  UserIdRenames renames;
  // Only the retirement anchors follow; owners, milestones, benefits and age columns stay.
  bool anchorsOnly = false;
};

// The plan with every reference to a removed user dropped and every renamed user re-pointed:
// income and expense owners, start and end anchors (a dropped anchor leaves its row on the dates
// last resolved from it), milestone entries, Social Security benefits and the projection's age
// columns. Unchanged rows stay the same objects; the very same plan when nothing changes.
engine::FinancialPlanPtr rewritePlanUsers(const engine::FinancialPlanPtr& plan, const PlanUserChanges& changes);

}  // namespace kestrova::app
