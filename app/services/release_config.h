#pragma once

#include <string>

#include "app/reactive/providers.h"

namespace kestrova::app {

// The settings fixed when the application is built. No analytics key and no update feed are
// built in: a build without them sends nothing and checks for no update.
struct ReleaseConfig {
  std::string productName = "Kestrova";
  std::string productDisplayName = "Kestrova";
  std::string windowsUpdateFeed;
  std::string macosUpdateFeed;
  bool analyticsEnabled = true;
  std::string analyticsAppKey;
  // Where analytics events go: https, or http to 127.0.0.1.
  std::string analyticsEndpoint;
  // Where the help page's "Email support" writes to.
  std::string supportEmail;

  // The values this program was built with.
  static ReleaseConfig fromEnvironment();
};

// Disposed when nothing watches it.
extern const reactive::Provider<ReleaseConfig> releaseConfigProvider;

}  // namespace kestrova::app
