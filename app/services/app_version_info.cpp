/*
 * Turns the version and build number compiled in as macros into a struct, and builds both the
 * one-line description and the provider on installedAppVersionInfo().
 */
#include "app/services/app_version_info.h"

#include <QSysInfo>

namespace kestrova::app {

namespace {

#ifdef KESTROVA_DEVELOPMENT_BUILD
constexpr const char* buildMode = "development";
#else
constexpr const char* buildMode = "release";
#endif

}  // namespace

AppVersionInfo installedAppVersionInfo() {
  return {KESTROVA_APP_VERSION, KESTROVA_APP_BUILD_NUMBER};
}

std::string installedAppDescription() {
  return "Kestrova " + installedAppVersionInfo().fullLabel() + " (" + buildMode + ") on " +
         QSysInfo::kernelType().toStdString() + " " + QSysInfo::prettyProductName().toStdString();
}

// The value is ready at once; the coroutine only gives it the asynchronous form a FutureProvider
// takes.
const reactive::FutureProvider<AppVersionInfo> appVersionInfoProvider(
    "appVersionInfoProvider",
    [](reactive::Ref&) -> QCoro::Task<AppVersionInfo> { co_return installedAppVersionInfo(); });

}  // namespace kestrova::app
