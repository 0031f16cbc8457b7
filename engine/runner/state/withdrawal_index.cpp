/*
 * Keeps lists of the holdings a withdrawal can draw on and rebuilds them only when they no longer
 * fit. `refresh` asks `holdsFor`, calls `list` if the answer is no, and then notes the entities'
 * key revision. The resolver, handles and table are remembered by address, the resolver and table
 * also by revision, so both another object and changed contents are noticed.
 */
#include "engine/runner/state/withdrawal_index.h"

#include "engine/state/basic_entity.h"
#include "engine/state/casting.h"

namespace kestrova::engine {

WithdrawalIndex::EntryKind WithdrawalIndex::kindOf(const Entity& entity) {
  if (!isa<BasicEntity>(entity)) return EntryKind::neither;
  return entity.entityType() == EntityType::cash ? EntryKind::cash : EntryKind::nonCash;
}

bool WithdrawalIndex::holdsFor(const RunEntities& entities, const EntityAccountResolver& resolver,
                               const AccountTypes& accountTypes) const {
  if (resolver_ != &resolver || handles_ != &entities.handles() || tablesRevision_ != resolver.tablesRevision() ||
      accountTypes_ != &accountTypes || accountTypesRevision_ != accountTypes.keyRevision()) {
    return false;
  }
  // The same key revision means the same entries, each with an entity of the same kind and type.
  if (keyRevision_ == entities.keyRevision()) return true;
  // The revision changes also each time a view hides entries and shows them again, which leaves
  // them as they were: the order and the kinds say whether they are.
  if (order_ != entities.inOrder()) return false;
  // The orders are equal by now, so `kinds_` has one element for each entry and the index stays in
  // range.
  size_t position = 0;
  for (const EntityHandle handle : entities.inOrder()) {
    // Catches an id entered again as another kind, such as a pool that was cash and is now a
    // stock.
    if (kindOf(entities.fields(handle)) != kinds_[position++]) return false;
  }
  return true;
}

void WithdrawalIndex::refresh(const RunEntities& entities, EntityAccountResolver& resolver,
                              const AccountTypes& accountTypes) {
  if (!holdsFor(entities, resolver, accountTypes)) list(entities, resolver, accountTypes);
  // Noted also when the lists were kept: after a view has ended, the next call takes the short way
  // and `listsEntriesOf` is true again.
  keyRevision_ = entities.keyRevision();
}

std::optional<size_t> WithdrawalIndex::listedAccountPlace(EntityHandle handle,
                                                          const EntityAccountResolver& resolver) const {
  // A handle beyond the table was numbered after the listing.
  if (resolver_ != &resolver || tablesRevision_ != resolver.tablesRevision() || handle >= accountPlaces_.size()) {
    return std::nullopt;
  }
  const size_t place = accountPlaces_[handle];
  // Only kNotListed becomes none; notInTable is a real answer and passes through.
  if (place == kNotListed) return std::nullopt;
  return place;
}

void WithdrawalIndex::list(const RunEntities& entities, EntityAccountResolver& resolver,
                           const AccountTypes& accountTypes) {
  // Carried over the reset below, which would otherwise put the count back to 0 and make a new
  // listing look like an earlier one.
  const uint64_t listing = listing_ + 1;
  *this = WithdrawalIndex{};
  listing_ = listing;
  kinds_.reserve(entities.size());
  // Sized by all handles, not by the entries shown, because it is indexed by handle.
  accountPlaces_.assign(entities.handles().size(), kNotListed);
  cashByAccount_.resize(accountTypes.size());
  nonCashByAccount_.resize(accountTypes.size());
  for (const EntityHandle handle : entities.inOrder()) {
    const Entity* entity = &entities.fields(handle);
    const EntryKind kind = kindOf(*entity);
    // Recorded before the skip below, so that `kinds_` stays in step with the entries' order.
    kinds_.push_back(kind);
    if (kind == EntryKind::neither) continue;
    const std::string* accountId = resolver.findAccountId(*entity, accountSourceDepth);
    // Cash whose account the table lacks goes into `cashHandles_` alone; only cash with no account
    // at all also counts as outside cash.
    const size_t place = accountId ? HoldingAccounts::placeIn(accountTypes, *accountId) : notInTable;
    accountPlaces_[handle] = place;
    if (kind == EntryKind::cash) {
      cashHandles_.push_back(handle);
      if (place != notInTable) {
        cashByAccount_[place].push_back(handle);
      } else if (!accountId) {
        outsideCash_.push_back(
            {.handle = handle, .idPlace = HoldingAccounts::placeIn(accountTypes, entities.id(handle))});
      }
    } else {
      // The size before the push is this holding's own place in `nonCashHandles_`: the first stock
      // gets 0 even if its handle is 1.
      if (place != notInTable) nonCashByAccount_[place].push_back(nonCashHandles_.size());
      nonCashHandles_.push_back(handle);
    }
  }
  resolver_ = &resolver;
  handles_ = &entities.handles();
  accountTypes_ = &accountTypes;
  accountTypesRevision_ = accountTypes.keyRevision();
  order_ = entities.inOrder();
  tablesRevision_ = resolver.tablesRevision();
}

}  // namespace kestrova::engine
