/*
 * Keeps sets of unfolded item ids, with a separate notifier for each string key of the two
 * families. Expanding and collapsing edit a copy of the set and publish it; toggling picks one of
 * them by whether the id is present.
 */
#include "app/state/navigation/expansion_providers.h"

#include "app/reactive/ref.h"

namespace kestrova::app {

ExpandedIds ExpansionSetNotifier::build(reactive::Ref& ref) {
  // Without this, folding would be forgotten once no view listens.
  ref.keepAlive();
  return {};
}

void ExpansionSetNotifier::expand(const std::string& id) {
  ExpandedIds ids = state();
  ids.insert(id);
  setState(std::move(ids));
}

void ExpansionSetNotifier::collapse(const std::string& id) {
  ExpandedIds ids = state();
  ids.erase(id);
  setState(std::move(ids));
}

void ExpansionSetNotifier::toggle(const std::string& id) {
  if (state().contains(id)) {
    collapse(id);
  } else {
    expand(id);
  }
}

const reactive::Family<reactive::NotifierProvider<AssumptionsExpansion>, std::string> assumptionsExpansionProvider(
    "assumptionsExpansionProvider");
const reactive::Family<reactive::NotifierProvider<RothConversionExpansion>, std::string>
    rothConversionExpansionProvider("rothConversionExpansionProvider");

}  // namespace kestrova::app
