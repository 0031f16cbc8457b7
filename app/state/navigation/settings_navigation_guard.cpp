/*
 * Decides whether the settings page may be left by asking the registered guard, and supplies the
 * shared registry that holds it.
 */
#include "app/state/navigation/settings_navigation_guard.h"

#include "app/reactive/ref.h"

namespace kestrova::app {

QCoro::Task<bool> SettingsNavigationGuardRegistry::mayLeave() const {
  // This copy keeps the guard and its callbacks alive across the await, even if it is unregistered
  // meanwhile.
  const SettingsNavigationGuardPtr guard = guard_;
  if (!guard || !guard->hasUnsavedChanges()) co_return true;
  co_return co_await guard->confirmLeave();
}

const reactive::Provider<std::shared_ptr<SettingsNavigationGuardRegistry>> settingsNavigationGuardRegistryProvider(
    "settingsNavigationGuardRegistryProvider", [](reactive::Ref& ref) {
      ref.keepAlive();
      auto registry = std::make_shared<SettingsNavigationGuardRegistry>();
      ref.onDispose([registry] { registry->clear(); });
      return registry;
    });

}  // namespace kestrova::app
