/*
 * Copies the build's KESTROVA_ macros into a ReleaseConfig and offers it through a provider, so
 * other code can read the settings without touching the macros.
 */
#include "app/services/release_config.h"

namespace kestrova::app {

ReleaseConfig ReleaseConfig::fromEnvironment() {
  // The macros replace the defaults declared in the struct for each field named here.
  return {
      .productName = KESTROVA_PRODUCT_NAME,
      .productDisplayName = KESTROVA_PRODUCT_NAME,
      .windowsUpdateFeed = KESTROVA_WINDOWS_UPDATE_FEED,
      .macosUpdateFeed = KESTROVA_MACOS_UPDATE_FEED,
      .analyticsEnabled = KESTROVA_ANALYTICS_ENABLED,
      .analyticsAppKey = KESTROVA_ANALYTICS_APP_KEY,
      .analyticsEndpoint = KESTROVA_ANALYTICS_ENDPOINT,
      .supportEmail = KESTROVA_SUPPORT_EMAIL,
  };
}

const reactive::Provider<ReleaseConfig> releaseConfigProvider("releaseConfigProvider", [](reactive::Ref&) {
  return ReleaseConfig::fromEnvironment();
});

}  // namespace kestrova::app
