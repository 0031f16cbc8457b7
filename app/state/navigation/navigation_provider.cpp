/*
 * Keeps the shown page with its sidebar flag in one notifier and the settings tab in another;
 * every page method ends in show, which reports a real change and then writes the state.
 */
#include "app/state/navigation/navigation_provider.h"

#include "app/reactive/ref.h"
#include "app/state/core/analytics_event_sink.h"

namespace kestrova::app {

SettingsTab SettingsTabNotifier::build(reactive::Ref& ref) {
  // Without this the tab could fall back to household once nobody listens.
  ref.keepAlive();
  return SettingsTab::household;
}

NavigationState NavigationNotifier::build(reactive::Ref&) {
  return {};
}

void NavigationNotifier::show(ShellDestination destination) {
  const NavigationState current = state();
  // Showing the current page again sends no event.
  if (current.destination != destination) {
    const AnalyticsEventSink track = ref().read(analyticsEventSinkProvider);
    track("screen_view", engine::Json{{"destination", std::string(shellDestinationNames.name(destination))}});
  }
  setState(current.copyWith({.destination = destination}));
}

void NavigationNotifier::showSettings(SettingsTab tab) {
  // Tab first, so whoever reacts to the page change already reads the new tab.
  ref().notifier(settingsTabProvider)->set(tab);
  show(ShellDestination::settings);
}

void NavigationNotifier::toggleNavigationExpansion() {
  const NavigationState current = state();
  setState(current.copyWith({.isNavigationExpanded = !current.isNavigationExpanded}));
}

const reactive::NotifierProvider<SettingsTabNotifier> settingsTabProvider("settingsTabProvider");
const reactive::NotifierProvider<NavigationNotifier> navigationProvider("navigationProvider");

}  // namespace kestrova::app
