/*
 * Works out account facts for all entries in a single pass and reuses them until one of the
 * remembered keys differs. Both public lookups first test those keys and call workOut on a
 * mismatch, which rebuilds everything, never a part, and then stores the new keys.
 */
#include "engine/runner/holding_accounts.h"

#include "engine/runner/entity_bookkeeping.h"
#include "engine/state/basic_entity.h"
#include "engine/state/casting.h"

namespace kestrova::engine {
namespace {

// How far along an entity's sources its account is looked for, as resolveAccountIdForEntity and
// accountTypeForEntity do.
constexpr int64_t accountIdDepth = 6;
constexpr int64_t accountTypeDepth = 4;

}  // namespace

size_t HoldingAccounts::placeIn(const OrderedMap<std::string, InvestmentAccountType>& accountTypes,
                                const std::string& id) {
  // A handful of accounts: a search beats hashing the id.
  size_t place = 0;
  for (const auto& [accountId, type] : accountTypes) {
    if (accountId == id) return place;
    ++place;
  }
  return notInTable;
}

const std::vector<std::optional<std::string>>& HoldingAccounts::of(const RunEntities& entities,
                                                                   EntityAccountResolver& resolver) {
  // Places are not needed here, so a rebuild passes no table. The next withPlacesIn then finds its
  // table missing and rebuilds once more; answers it made itself are reused by this call.
  if (!isCurrent(entities, resolver)) workOut(entities, resolver, nullptr);
  return accounts_;
}

const HoldingAccounts& HoldingAccounts::withPlacesIn(
    const RunEntities& entities, EntityAccountResolver& resolver,
    const OrderedMap<std::string, InvestmentAccountType>& accountTypes) {
  // The table is matched by address and key revision, so an equal copy elsewhere also causes a
  // rebuild.
  if (!isCurrent(entities, resolver) || accountTypes_ != &accountTypes ||
      accountTypesRevision_ != accountTypes.keyRevision()) {
    workOut(entities, resolver, &accountTypes);
  }
  return *this;
}

bool HoldingAccounts::isCurrent(const RunEntities& entities, const EntityAccountResolver& resolver) const {
  return resolver_ == &resolver && handles_ == &entities.handles() && keyRevision_ == entities.keyRevision() &&
         tablesRevision_ == resolver.tablesRevision();
}

void HoldingAccounts::workOut(const RunEntities& entities, EntityAccountResolver& resolver,
                              const OrderedMap<std::string, InvestmentAccountType>* accountTypes) {
  const size_t handles = entities.handles().size();
  // Sized by the whole numbering, not by the entries present, so a handle without an entry reads
  // as no account.
  accounts_.assign(handles, std::nullopt);
  facts_.assign(handles, Facts{});
  cash_.clear();
  otherHoldings_.clear();
  for (const EntityHandle handle : entities.inOrder()) {
    const Entity& entity = entities.fields(handle);
    if (const std::string* accountId = resolver.findAccountId(entity, accountIdDepth)) accounts_[handle] = *accountId;
    Facts& facts = facts_[handle];
    facts.type = resolver.resolveAccountType(entity, accountTypeDepth);
    if (accountTypes != nullptr) {
      if (accounts_[handle]) facts.accountPlace = placeIn(*accountTypes, *accounts_[handle]);
      facts.idPlace = placeIn(*accountTypes, entities.id(handle));
    }
    if (basicEntityOfType(&entity, EntityType::cash)) cash_.push_back(handle);
    const auto* basic = dynCast<BasicEntity>(&entity);
    // Entities that are not a BasicEntity are left out of this list.
    if (basic != nullptr && basic->entityType() != EntityType::cash) otherHoldings_.push_back(handle);
  }
  resolver_ = &resolver;
  handles_ = &entities.handles();
  keyRevision_ = entities.keyRevision();
  // Read after the loop, so a table change made during the lookups is already counted.
  tablesRevision_ = resolver.tablesRevision();
  accountTypes_ = accountTypes;
  accountTypesRevision_ = accountTypes != nullptr ? accountTypes->keyRevision() : 0;
  // A fresh number tells holders of derived results that theirs are stale.
  revision_ = ordered_map_detail::freshKeyRevision();
}

}  // namespace kestrova::engine
