#pragma once

#include <functional>

#include "app/reactive/providers.h"

namespace kestrova::app {

// The build's update check, as the program sets it up; it answers whether the check started.
// Empty while updates are off in this build.
using AppUpdateCheck = std::function<bool()>;

extern const reactive::Provider<AppUpdateCheck> appUpdateCheckProvider;
// Whether this build checks for updates at all.
extern const reactive::Provider<bool> appUpdatesEnabledProvider;

}  // namespace kestrova::app
