/*
 * Declares an app state that starts with a default title, and a provider that exposes just the
 * title so readers need not know the state.
 */
#pragma once

#include <string>

#include "app/reactive/notifier.h"
#include "app/reactive/providers.h"

namespace kestrova::app {

struct AppState {
  std::string title = "Kestrova";
};

class AppStateNotifier : public reactive::Notifier<AppState> {
 public:
  AppState build(reactive::Ref&) override { return {}; }
};

extern const reactive::NotifierProvider<AppStateNotifier> appStateProvider;
// The title the main window's frame shows.
extern const reactive::Provider<std::string> appTitleProvider;

}  // namespace kestrova::app
