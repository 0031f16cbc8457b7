#include "engine/runner/holding_accounts.h"

namespace kestrova::engine {
namespace {

// How far along an entity's sources its account is looked for, as resolveAccountIdForEntity does.
constexpr int64_t accountIdDepth = 6;

}  // namespace

const std::vector<std::optional<std::string>>& HoldingAccounts::of(const OrderedMap<std::string, EntityPtr>& entities,
                                                                   EntityAccountResolver& resolver) {
  if (resolver_ == &resolver && keyRevision_ == entities.keyRevision() &&
      tablesRevision_ == resolver.tablesRevision() && accounts_.size() == entities.size()) {
    return accounts_;
  }
  accounts_.clear();
  accounts_.reserve(entities.size());
  for (const auto& [id, entity] : entities) {
    const std::string* accountId = resolver.findAccountId(*entity, accountIdDepth);
    accounts_.push_back(accountId ? std::optional<std::string>(*accountId) : std::nullopt);
  }
  resolver_ = &resolver;
  keyRevision_ = entities.keyRevision();
  tablesRevision_ = resolver.tablesRevision();
  return accounts_;
}

}  // namespace kestrova::engine
