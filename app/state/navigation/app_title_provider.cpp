/*
 * Defines the app state provider and a title provider that watches it, so the title follows each
 * published state.
 */
#include "app/state/navigation/app_title_provider.h"

#include "app/reactive/ref.h"

namespace kestrova::app {

const reactive::NotifierProvider<AppStateNotifier> appStateProvider("appStateProvider");
const reactive::Provider<std::string> appTitleProvider("appTitleProvider", [](reactive::Ref& ref) {
  return ref.watch(appStateProvider).title;
});

}  // namespace kestrova::app
