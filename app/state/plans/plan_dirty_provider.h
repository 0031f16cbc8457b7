#pragma once

#include <optional>
#include <set>
#include <string>

#include "app/reactive/notifier.h"
#include "app/reactive/providers.h"

namespace kestrova::app {

// The app-wide unsaved-changes flag: whether the review state published last, of whichever plan,
// is dirty. Beside it, every plan whose own last published state is dirty: such a draft survives
// rebuilds and is asked about when quitting, even after another plan's publication lowered the flag.
class PlanDirtyNotifier : public reactive::Notifier<bool> {
 public:
  bool build(reactive::Ref& ref) override;

  void markDirty(const std::string& planId);
  void markClean(const std::string& planId);
  // The deleted plan's draft is gone; the flag falls when that draft raised it.
  void markPlanDeleted(const std::string& planId);
  // No plan has unsaved changes: every draft is dropped at its next rebuild.
  void markAllClean();

  bool isDirty(const std::string& planId) const { return dirtyPlanIds_.contains(planId); }
  const std::set<std::string>& dirtyPlanIds() const { return dirtyPlanIds_; }
  // The plan whose published draft raised the flag, while it is up.
  const std::optional<std::string>& flagPlanId() const { return flagPlanId_; }

 private:
  std::set<std::string> dirtyPlanIds_;
  std::optional<std::string> flagPlanId_;
};

extern const reactive::NotifierProvider<PlanDirtyNotifier> planDirtyProvider;

}  // namespace kestrova::app
