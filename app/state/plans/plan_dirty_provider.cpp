#include "app/state/plans/plan_dirty_provider.h"

#include "app/reactive/ref.h"

namespace kestrova::app {

bool PlanDirtyNotifier::build(reactive::Ref& ref) {
  ref.keepAlive();
  return !dirtyPlanIds_.empty();
}

void PlanDirtyNotifier::markDirty(const std::string& planId) {
  dirtyPlanIds_.insert(planId);
  publish();
}

void PlanDirtyNotifier::markClean(const std::string& planId) {
  dirtyPlanIds_.erase(planId);
  publish();
}

void PlanDirtyNotifier::markAllClean() {
  dirtyPlanIds_.clear();
  publish();
}

void PlanDirtyNotifier::publish() {
  setState(!dirtyPlanIds_.empty());
}

const reactive::NotifierProvider<PlanDirtyNotifier> planDirtyProvider("planDirtyProvider");

}  // namespace kestrova::app
