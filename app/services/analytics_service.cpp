/*
 * Turns launches, first results and other named events into calls on the hosted client. Tracking
 * does nothing until initialize has succeeded, because the tracking methods first test the flag it
 * sets. Events meant once per installation must also win claimOnce, which creates a marker file,
 * before they go through trackEvent like the others.
 */
#include "app/services/analytics_service.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "app/reactive/ref.h"
#include "app/services/analytics_error_printer.h"
#include "app/services/application_support_folder.h"
#include "engine/base/text.h"

namespace kestrova::app {

namespace {

constexpr const char* installMarker = "analytics_install.marker";
constexpr const char* firstResultMarker = "analytics_first_result.marker";

}  // namespace

const char* eventText(FirstResultKind kind) {
  switch (kind) {
    case FirstResultKind::projection: return "projection";
    case FirstResultKind::simulation: return "simulation";
    case FirstResultKind::answer: return "answer";
  }
  // Reached only by a value outside the enumerators.
  return "projection";
}

AnalyticsService::AnalyticsService(std::shared_ptr<HostedAnalyticsClient> client,
                                   std::function<std::filesystem::path()> userDataFolder)
    : client_(std::move(client)), userDataFolder_(std::move(userDataFolder)) {}

void AnalyticsService::initialize(const ReleaseConfig& config) noexcept {
  const std::string key = engine::trim(config.analyticsAppKey);
  if (key.empty()) return;
  try {
    client_->initialize(key, QUrl(QString::fromStdString(config.analyticsEndpoint)));
    // Set after the client's call, so an exception there leaves the service disabled.
    enabled_ = true;
  } catch (...) {
    printAnalyticsError(std::current_exception());
  }
}

void AnalyticsService::trackAppLaunch() noexcept {
  if (!enabled_) return;
  // The marker is claimed before the send, so "app_installed" is not tried again at the next
  // launch even if sending fails.
  if (claimOnce(installMarker)) trackEvent("app_installed");
  trackEvent("app_launched");
}

void AnalyticsService::trackFirstResult(FirstResultKind kind) noexcept {
  if (!enabled_ || firstResultClaimedThisRun_) return;
  // Set before the claim, so later calls in this run return early without touching the disk, even
  // when the claim fails.
  firstResultClaimedThisRun_ = true;
  if (claimOnce(firstResultMarker)) trackEvent("first_result", {{"kind", eventText(kind)}});
}

void AnalyticsService::trackEvent(const std::string& name, const engine::Json& properties) noexcept {
  if (!enabled_) return;
  try {
    client_->trackEvent(name, properties);
  } catch (...) {
    printAnalyticsError(std::current_exception());
  }
}

bool AnalyticsService::claimOnce(const std::string& markerName) noexcept {
  try {
    const std::filesystem::path marker = userDataFolder_() / markerName;
    std::error_code folderError;
    // A failure here needs no handling of its own, since the open below then fails and is
    // reported.
    std::filesystem::create_directories(marker.parent_path(), folderError);
    // O_EXCL makes the test and the creation one step, so of two processes racing for a marker
    // only one gets a descriptor.
    const int descriptor = ::open(marker.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor >= 0) {
      ::close(descriptor);
      return true;
    }
    // errno is saved first because the calls that follow may change it.
    const std::error_code error(errno, std::generic_category());
    std::error_code ignored;
    // A marker that exists was claimed before: nothing to say.
    if (!std::filesystem::exists(marker, ignored))
      printAnalyticsError("claiming " + markerName + ": " + error.message());
    return false;
  } catch (...) {
    printAnalyticsError(std::current_exception());
    return false;
  }
}

const reactive::Provider<std::shared_ptr<AnalyticsService>> analyticsServiceProvider(
    "analyticsServiceProvider", [](reactive::Ref& ref) {
      ref.keepAlive();
      const std::filesystem::path folder = ref.watch(applicationSupportFolderProvider);
      // The folder is copied into the function, which therefore does not need the ref later.
      return std::make_shared<AnalyticsService>(std::make_shared<HostedAnalyticsClient>(), [folder] { return folder; });
    });

}  // namespace kestrova::app
