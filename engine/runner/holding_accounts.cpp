#include "engine/runner/holding_accounts.h"

namespace kestrova::engine {
namespace {

// How far along an entity's sources its account is looked for, as resolveAccountIdForEntity does.
constexpr int64_t accountIdDepth = 6;

}  // namespace

const std::vector<std::optional<std::string>>& HoldingAccounts::of(const RunEntities& entities,
                                                                   EntityAccountResolver& resolver) {
  if (resolver_ == &resolver && handles_ == &entities.handles() && keyRevision_ == entities.keyRevision() &&
      tablesRevision_ == resolver.tablesRevision()) {
    return accounts_;
  }
  accounts_.assign(entities.handles().size(), std::nullopt);
  for (const EntityHandle handle : entities.inOrder()) {
    const std::string* accountId = resolver.findAccountId(entities.fields(handle), accountIdDepth);
    if (accountId) accounts_[handle] = *accountId;
  }
  resolver_ = &resolver;
  handles_ = &entities.handles();
  keyRevision_ = entities.keyRevision();
  tablesRevision_ = resolver.tablesRevision();
  return accounts_;
}

}  // namespace kestrova::engine
