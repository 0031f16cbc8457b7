#pragma once

#include "app/reactive/providers.h"
#include "app/state/core/supported_platform.h"

namespace kestrova::app {

// The system the app runs on; tests override it.
extern const reactive::Provider<SupportedPlatform> currentPlatformProvider;

}  // namespace kestrova::app
