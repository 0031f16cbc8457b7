#pragma once

#include <set>
#include <string>

#include "app/reactive/notifier.h"
#include "app/reactive/providers.h"

namespace kestrova::app {

// The app-wide unsaved-changes flag: up while any plan's last published review state is dirty.
// Each plan raises and lowers only its own share, so one plan's clean publication never lowers
// the flag while another plan's draft is dirty.
class PlanDirtyNotifier : public reactive::Notifier<bool> {
 public:
  bool build(reactive::Ref& ref) override;

  void markDirty(const std::string& planId);
  // The plan has no unsaved changes (saved, discarded or deleted).
  void markClean(const std::string& planId);
  // No plan has unsaved changes: every draft is dropped at its next rebuild.
  void markAllClean();

  bool isDirty(const std::string& planId) const { return dirtyPlanIds_.contains(planId); }

 private:
  void publish();

  std::set<std::string> dirtyPlanIds_;
};

extern const reactive::NotifierProvider<PlanDirtyNotifier> planDirtyProvider;

}  // namespace kestrova::app
