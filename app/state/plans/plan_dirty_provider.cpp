/*
 * Keeps two records of unsaved changes: the set of plans with a dirty draft, and the one flag that
 * listeners see, together with the plan that raised it.
 */
#include "app/state/plans/plan_dirty_provider.h"

#include "app/reactive/ref.h"

namespace kestrova::app {

bool PlanDirtyNotifier::build(reactive::Ref& ref) {
  ref.keepAlive();
  return flagPlanId_.has_value();
}

void PlanDirtyNotifier::markDirty(const std::string& planId) {
  dirtyPlanIds_.insert(planId);
  flagPlanId_ = planId;
  setState(true);
}

void PlanDirtyNotifier::markClean(const std::string& planId) {
  dirtyPlanIds_.erase(planId);
  // The flag falls whichever plan raised it; other dirty plans stay in the set.
  flagPlanId_.reset();
  setState(false);
}

void PlanDirtyNotifier::markPlanDeleted(const std::string& planId) {
  dirtyPlanIds_.erase(planId);
  // Another plan raised the flag, so it stays up.
  if (flagPlanId_ != planId) return;
  flagPlanId_.reset();
  setState(false);
}

void PlanDirtyNotifier::markAllClean() {
  dirtyPlanIds_.clear();
  flagPlanId_.reset();
  setState(false);
}

const reactive::NotifierProvider<PlanDirtyNotifier> planDirtyProvider("planDirtyProvider");

}  // namespace kestrova::app
