/*
 * Makes the platform fixed at compile time by runningPlatform readable through a container, where
 * an override can replace it.
 */
#include "app/state/core/current_platform_provider.h"

#include "app/reactive/ref.h"

namespace kestrova::app {

const reactive::Provider<SupportedPlatform> currentPlatformProvider("currentPlatformProvider",
                                                                    [](reactive::Ref&) { return runningPlatform(); });

}  // namespace kestrova::app
