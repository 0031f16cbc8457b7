/*
 * Works out an account place for each numbered id once, leaving none where the tables have no
 * account, and lets a run override single answers in its own list.
 */
#include "engine/runner/state/entry_accounts.h"

#include "engine/runner/state/holding_accounts.h"

namespace kestrova::engine {

EntryAccounts::EntryAccounts(const EntityHandles& numbering, const AccountTables& tables)
    : entered_(numbering.size(), none) {
  for (EntityHandle handle = 0; handle < entered_.size(); ++handle) {
    if (const std::string* accountId = tables.accountIdByEntityId.find(numbering.id(handle))) {
      entered_[handle] = HoldingAccounts::placeIn(tables.accountTypeById, *accountId);
    }
  }
}

// Overwrites an earlier pair because enteredPlace returns the first match, so an appended second
// one would never be read.
void RunEntryAccounts::enter(EntityHandle handle, size_t place) {
  for (auto& [known, kept] : entered_) {
    if (known == handle) {
      kept = place;
      return;
    }
  }
  entered_.emplace_back(handle, place);
}

}  // namespace kestrova::engine
