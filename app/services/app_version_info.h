#pragma once

#include <string>

#include "app/reactive/providers.h"

namespace kestrova::app {

// The installed application's version (for example 1.4.0) and build number.
struct AppVersionInfo {
  std::string version;
  std::string buildNumber;

  // "1.4.0+27".
  std::string fullLabel() const { return version + "+" + buildNumber; }
};

// The version and build number this program was built with.
AppVersionInfo installedAppVersionInfo();

// "Kestrova 1.4.0+27 (release) on linux Debian GNU/Linux 12 (bookworm)": the application, its
// build mode and the operating system, as the error log's SESSION line names them.
std::string installedAppDescription();

// The installed version; disposed when nothing watches it.
extern const reactive::FutureProvider<AppVersionInfo> appVersionInfoProvider;

}  // namespace kestrova::app
