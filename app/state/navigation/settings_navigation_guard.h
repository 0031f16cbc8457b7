#pragma once

#include <qcoro/qcorotask.h>
#include <functional>
#include <memory>

#include "app/reactive/providers.h"

namespace kestrova::app {

// How the settings page stops the user from leaving it with unsaved changes.
struct SettingsNavigationGuard {
  // Answers at once.
  std::function<bool()> hasUnsavedChanges;
  // Asks the user; true when leaving may go on.
  std::function<QCoro::Task<bool>()> confirmLeave;
};

using SettingsNavigationGuardPtr = std::shared_ptr<const SettingsNavigationGuard>;

// The one guard of the settings page, known by identity.
class SettingsNavigationGuardRegistry {
 public:
  // Replaces any guard registered before.
  void registerGuard(SettingsNavigationGuardPtr guard) { guard_ = std::move(guard); }
  // Removes the registered guard only when it is this very guard.
  void unregisterGuard(const SettingsNavigationGuardPtr& guard) {
    if (guard_ == guard) guard_.reset();
  }
  void clear() { guard_.reset(); }
  const SettingsNavigationGuardPtr& guard() const { return guard_; }

  // What the shell asks before it leaves the settings page or closes the window: without a guard
  // or unsaved changes at once, else the guard's confirmation.
  QCoro::Task<bool> mayLeave() const;

 private:
  SettingsNavigationGuardPtr guard_;
};

// Kept alive from its first use; cleared when disposed.
extern const reactive::Provider<std::shared_ptr<SettingsNavigationGuardRegistry>>
    settingsNavigationGuardRegistryProvider;

}  // namespace kestrova::app
