/*
 * Lists the cash and other plain holdings of an entity map, grouped by the account they resolve
 * to, and rebuilds the lists only when they no longer fit. refresh asks holdsFor first; on a
 * mismatch it empties the index, walks the map once and records the resolver and revisions that
 * holdsFor compares next time.
 */
#include "engine/tax/withdrawal_index.h"

#include "engine/state/basic_entity.h"
#include "engine/state/casting.h"

namespace kestrova::engine {
namespace {

constexpr int64_t kAccountResolutionDepth = 6;

}  // namespace

WithdrawalIndex::EntryKind WithdrawalIndex::kindOf(const Entity& entity) {
  if (!isa<BasicEntity>(entity)) return EntryKind::neither;
  return entity.entityType() == EntityType::cash ? EntryKind::cash : EntryKind::nonCash;
}

bool WithdrawalIndex::holdsFor(const OrderedMap<std::string, EntityPtr>& entities,
                               const EntityAccountResolver& resolver) const {
  if (resolver_ != &resolver || tablesRevision_ != resolver.tablesRevision() ||
      keyRevision_ != entities.keyRevision() || kinds_.size() != entities.size()) {
    return false;
  }
  // The kinds are compared as well as the keys' revision. The equal sizes checked above keep
  // `position` inside kinds_.
  size_t position = 0;
  for (const auto& entry : entities) {
    if (kindOf(*entry.second) != kinds_[position++]) return false;
  }
  return true;
}

void WithdrawalIndex::refresh(const OrderedMap<std::string, EntityPtr>& entities, EntityAccountResolver& resolver) {
  if (holdsFor(entities, resolver)) return;
  // Saved before the reset below wipes it, so that the count goes up with each rebuild.
  const uint64_t listing = listing_ + 1;
  *this = WithdrawalIndex{};
  listing_ = listing;
  kinds_.reserve(entities.size());
  size_t position = 0;
  for (const auto& [id, entity] : entities) {
    const EntryKind kind = kindOf(*entity);
    kinds_.push_back(kind);
    if (kind != EntryKind::neither) {
      const std::string* accountId = resolver.findAccountId(*entity, kAccountResolutionDepth);
      if (kind == EntryKind::cash) {
        cashIds_.push_back(id);
        if (accountId) {
          cashIdsByAccount_[*accountId].push_back(id);
        } else {
          outsideCashIds_.push_back(id);
        }
      } else {
        // Stores the slot the id is about to take in nonCashIds_, so this must come before the
        // push_back.
        if (accountId) nonCashByAccount_[*accountId].push_back(nonCashIds_.size());
        nonCashIds_.push_back(id);
        nonCashPositions_.push_back(position);
      }
    }
    ++position;
  }
  resolver_ = &resolver;
  keyRevision_ = entities.keyRevision();
  // Read after the walk, so that it includes any change the account lookups made to the resolver.
  tablesRevision_ = resolver.tablesRevision();
}

}  // namespace kestrova::engine
