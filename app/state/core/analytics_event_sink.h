#pragma once

#include <functional>
#include <string>

#include "app/reactive/providers.h"
#include "engine/base/json.h"

namespace kestrova::app {

// Where the app state sends usage events (an event name and its properties). It sends nothing
// until the application root binds it to the analytics service; tests record the events.
using AnalyticsEventSink = std::function<void(const std::string& eventName, const engine::Json& properties)>;

extern const reactive::Provider<AnalyticsEventSink> analyticsEventSinkProvider;

}  // namespace kestrova::app
