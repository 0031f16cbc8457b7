#pragma once

#include "app/reactive/override.h"
#include "app/reactive/provider_container.h"

namespace kestrova::app {

// The app's usage events go to the analytics service, which drops them until it is started.
reactive::Override analyticsEventSinkToService();

// The start-up's analytics step, once the terms are accepted: with an analytics key in the
// release configuration (blank counts as none), starts the service and sends the launch events
// ("app_installed" once per installation, then "app_launched"). Failures stay inside the service.
void startUsageAnalytics(reactive::ProviderContainer& container);

}  // namespace kestrova::app
