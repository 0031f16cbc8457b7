/*
 * Supplies an empty update check by default; the enabled flag watches that provider and is true
 * only while the check holds a callable.
 */
#include "app/services/app_update_check.h"

namespace kestrova::app {

const reactive::Provider<AppUpdateCheck> appUpdateCheckProvider("appUpdateCheckProvider",
                                                                [](reactive::Ref&) { return AppUpdateCheck(); });

const reactive::Provider<bool> appUpdatesEnabledProvider("appUpdatesEnabledProvider", [](reactive::Ref& ref) {
  return static_cast<bool>(ref.watch(appUpdateCheckProvider));
});

}  // namespace kestrova::app
