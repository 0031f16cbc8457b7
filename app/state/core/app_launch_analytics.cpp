/*
 * Connects the app's event sink to the analytics service and starts that service when the release
 * configuration has a key.
 */
#include "app/state/core/app_launch_analytics.h"

#include "app/reactive/ref.h"
#include "app/services/analytics_service.h"
#include "app/services/release_config.h"
#include "app/state/core/analytics_event_sink.h"
#include "engine/base/text.h"

namespace kestrova::app {

reactive::Override analyticsEventSinkToService() {
  return analyticsEventSinkProvider.overrideWith([](reactive::Ref& ref) -> AnalyticsEventSink {
    // The sink shares ownership of the service, so a copy of the sink stays usable after the
    // container has let the service go.
    const std::shared_ptr<AnalyticsService> service = ref.watch(analyticsServiceProvider);
    return [service](const std::string& eventName, const engine::Json& properties) {
      service->trackEvent(eventName, properties);
    };
  });
}

void startUsageAnalytics(reactive::ProviderContainer& container) {
  const ReleaseConfig config = container.read(releaseConfigProvider);
  if (engine::trim(config.analyticsAppKey).empty()) return;
  const std::shared_ptr<AnalyticsService> service = container.read(analyticsServiceProvider);
  // Initialize has to come before the launch events, because the service drops what it gets before
  // it is started.
  service->initialize(config);
  service->trackAppLaunch();
}

}  // namespace kestrova::app
