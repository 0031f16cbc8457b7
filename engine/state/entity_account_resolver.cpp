/*
 * Resolves the account behind an entity by testing its id and then the ids of its sources, up to a
 * given depth. Each id is looked up first among the entered holdings, then in the tables, and last
 * by reading the account out of the id's text. Results, including misses, are cached by the
 * starting entity's id, so one id must stand for the same chain throughout a resolver's life.
 * Entering a holding clears both caches.
 */
#include "engine/state/entity_account_resolver.h"

#include <algorithm>
#include <limits>

namespace kestrova::engine {

// Only the addresses of the tables are kept. ownTables does nothing but keep them alive, and is
// null when the caller does that.
EntityAccountResolver::EntityAccountResolver(std::shared_ptr<const OwnTables> ownTables,
                                             const AccountIds& accountIdByEntityId, const AccountTypes& accountTypeById)
    : ownTables_(std::move(ownTables)),
      accountIdByEntityId_(&accountIdByEntityId),
      accountTypeById_(&accountTypeById) {}

EntityAccountResolver::EntityAccountResolver(std::unordered_map<std::string, std::string> accountIdByEntityId,
                                             std::unordered_map<std::string, InvestmentAccountType> accountTypeById) {
  auto tables = std::make_shared<OwnTables>();
  for (auto& [entityId, accountId] : accountIdByEntityId)
    tables->accountIdByEntityId.insertOrAssign(entityId, accountId);
  for (const auto& [accountId, type] : accountTypeById) tables->accountTypeById.insertOrAssign(accountId, type);
  // The addresses point into the shared heap object, not into the resolver, so they stay valid
  // when the resolver is moved.
  accountIdByEntityId_ = &tables->accountIdByEntityId;
  accountTypeById_ = &tables->accountTypeById;
  ownTables_ = std::move(tables);
}

EntityAccountResolver EntityAccountResolver::overSetUpTables(const AccountIds& accountIdByEntityId,
                                                             const AccountTypes& accountTypeById) {
  return EntityAccountResolver(nullptr, accountIdByEntityId, accountTypeById);
}

// Sharing ownTables_ keeps the tables alive even after the first resolver is gone. The entered
// holdings are copied, while the caches start empty and the revision restarts at 0.
EntityAccountResolver EntityAccountResolver::overTablesOf(const EntityAccountResolver& resolver) {
  EntityAccountResolver made(resolver.ownTables_, *resolver.accountIdByEntityId_, *resolver.accountTypeById_);
  made.entered_ = resolver.entered_;
  return made;
}

EntityAccountResolver::EntityAccountResolver(EntityAccountResolver&&) noexcept = default;

void EntityAccountResolver::registerEntityAccount(const std::string& entityId, const std::string& accountId) {
  // Replacing an existing entry keeps each id unique, so the first match in tableAccountId is also
  // the latest account given.
  const auto known =
      std::find_if(entered_.begin(), entered_.end(),
                   [&](const std::pair<std::string, std::string>& entry) { return entry.first == entityId; });
  if (known != entered_.end()) {
    known->second = accountId;
  } else {
    entered_.emplace_back(entityId, accountId);
  }
  accountIdWalks_.clear();
  accountTypeWalks_.clear();
  ++tablesRevision_;
}

// The marker may stand anywhere in the id, so suffixes after it do not matter.
bool EntityAccountResolver::isRealizedSaleEntityId(std::string_view id) {
  return id.find("_capital_gain_from_sale") != std::string_view::npos;
}

const std::string* EntityAccountResolver::tableAccountId(std::string_view entityId) const {
  for (const auto& [enteredId, accountId] : entered_) {
    if (enteredId == entityId) return &accountId;
  }
  return accountIdByEntityId_->find(entityId);
}

// Markers are tried in the listed order, not by where they occur: "acc1_stock_0_dividend_2031"
// gives "acc1", and "a_cash_stock_1" gives "a_cash" because "_stock_" is tried first. A marker at
// position 0 is passed over, since the account would be empty. The result is a view into a table
// or into `id`, so it must not outlive either.
std::optional<std::string_view> EntityAccountResolver::accountIdOfId(const std::string& id) const {
  if (const std::string* known = tableAccountId(id)) return *known;
  for (const std::string_view marker : {"_stock_", "_bond_", "_cash"}) {
    const size_t position = id.find(marker);
    if (position != std::string::npos && position > 0) return std::string_view(id).substr(0, position);
  }
  return std::nullopt;
}

// Depth counts the entity itself as 1, so a depth of 1 looks at no source and 0 or less finds
// nothing.
template <typename T, typename Lookup>
const T* EntityAccountResolver::walk(Walks<T>& walks, const Entity& entity, int64_t maxDepth, Lookup lookup) {
  if (maxDepth <= 0) return nullptr;
  auto place = walks.find(std::string_view(entity.id));
  if (place == walks.end()) {
    place = walks.emplace(entity.id, Walk<T>{}).first;
  } else {
    const Walk<T>& seen = place->second;
    // An answer found at position 3 serves any depth from 3 up; at depth 2 the result is null, as
    // a fresh walk would give.
    if (seen.found) return maxDepth >= seen.foundAt ? &seen.answer : nullptr;
    // A miss is reused only up to the depth it was proven for. After a miss at depth 2, a question
    // at depth 6 walks again.
    if (maxDepth <= seen.missHoldsUpTo) return nullptr;
  }
  Walk<T>& known = place->second;
  known = Walk<T>{};
  // A raw pointer is enough, because each entity holds its source through generatedFrom.
  const Entity* current = &entity;
  int64_t position = 1;
  for (; current != nullptr && position <= maxDepth; current = current->generatedFrom.get(), ++position) {
    if (const auto found = lookup(current->id)) {
      // For account ids this copies the view into a string, so the cached answer does not depend
      // on the entity living on.
      known.answer = *found;
      known.found = true;
      known.foundAt = position;
      return &known.answer;
    }
  }
  // A chain that ran out before the depth limit misses at every depth.
  known.missHoldsUpTo = current == nullptr ? std::numeric_limits<int64_t>::max() : maxDepth;
  return nullptr;
}

const std::string* EntityAccountResolver::findAccountId(const Entity& entity, int64_t maxDepth) {
  return walk(accountIdWalks_, entity, maxDepth, [this](const std::string& id) { return accountIdOfId(id); });
}

std::optional<std::string> EntityAccountResolver::resolveAccountId(const Entity& entity, int64_t maxDepth) {
  const std::string* accountId = findAccountId(entity, maxDepth);
  return accountId ? std::optional<std::string>(*accountId) : std::nullopt;
}

// An account whose type is unknown counts as a miss for that id and the walk goes on to the
// source. The type can therefore come from further up the chain than the account id from
// resolveAccountId.
std::optional<InvestmentAccountType> EntityAccountResolver::resolveAccountType(const Entity& entity, int64_t maxDepth) {
  const InvestmentAccountType* type =
      walk(accountTypeWalks_, entity, maxDepth, [this](const std::string& id) -> std::optional<InvestmentAccountType> {
        const std::optional<std::string_view> accountId = accountIdOfId(id);
        if (!accountId) return std::nullopt;
        const InvestmentAccountType* found = accountTypeById_->find(*accountId);
        return found ? std::optional(*found) : std::nullopt;
      });
  return type ? std::optional(*type) : std::nullopt;
}

}  // namespace kestrova::engine
