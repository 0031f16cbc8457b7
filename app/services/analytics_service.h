#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/reactive/providers.h"
#include "app/services/hosted_analytics_client.h"
#include "app/services/release_config.h"
#include "engine/base/json.h"

namespace kestrova::app {

// The first result a user gets, as the "first_result" event's "kind" names it.
enum class FirstResultKind { projection, simulation, answer };

// "projection", "simulation", "answer".
const char* eventText(FirstResultKind kind);

// The only sender of the anonymous usage events. Inert until initialised with an app key;
// every failure inside it is printed (printAnalyticsError) and swallowed. Two empty marker
// files in the user-data folder make "app_installed" and "first_result" once per installation.
class AnalyticsService {
 public:
  AnalyticsService(std::shared_ptr<HostedAnalyticsClient> client,
                   std::function<std::filesystem::path()> userDataFolder);

  // Enables the service when the configuration's trimmed key is not blank and its address is
  // accepted.
  void initialize(const ReleaseConfig& config) noexcept;
  // "app_installed" on the first launch of an installation, then "app_launched".
  void trackAppLaunch() noexcept;
  // "first_result" with "kind" for the first result of an installation; one claim per run.
  void trackFirstResult(FirstResultKind kind) noexcept;
  // Starts the send and returns; dropped while the service is not enabled.
  void trackEvent(const std::string& name, const engine::Json& properties = nullptr) noexcept;

  bool isEnabled() const { return enabled_; }

 private:
  // Creates the marker exclusively; true only for the caller that created it.
  bool claimOnce(const std::string& markerName) noexcept;

  std::shared_ptr<HostedAnalyticsClient> client_;
  std::function<std::filesystem::path()> userDataFolder_;
  bool enabled_ = false;
  bool firstResultClaimedThisRun_ = false;
};

// The one analytics service, kept alive; its markers live in the application-support folder.
extern const reactive::Provider<std::shared_ptr<AnalyticsService>> analyticsServiceProvider;

}  // namespace kestrova::app
