/*
 * Flattens accounts and their holdings into one lookup from id to account name.
 */
#include "app/shaping/account_display_names.h"

#include "engine/state/entity.h"

namespace kestrova::app {

engine::OrderedMap<std::string, std::string> accountDisplayNamesByAnyId(
    const std::vector<engine::InvestmentAccountPtr>& accounts) {
  engine::OrderedMap<std::string, std::string> names;
  for (const auto& account : accounts) {
    names.insertOrAssign(account->id, account->name);
    // A holding's id leads to its account's name, not its own; assigning lets a later account take
    // over an id.
    for (const auto& holding : account->entities) names.insertOrAssign(holding->id, account->name);
  }
  return names;
}

}  // namespace kestrova::app
