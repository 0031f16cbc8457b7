/*
 * Lists a run's cash and other basic entities by account, and rebuilds the lists in refresh when
 * holdsFor finds that they no longer match the entities or the resolver's tables.
 */
#include "engine/runner/withdrawal_index.h"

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

bool WithdrawalIndex::holdsFor(const RunEntities& entities, const EntityAccountResolver& resolver) const {
  // The cheap stamps come first. The size test also keeps kinds_[position++] within bounds in the
  // loop below.
  if (resolver_ != &resolver || handles_ != &entities.handles() || tablesRevision_ != resolver.tablesRevision() ||
      keyRevision_ != entities.keyRevision() || kinds_.size() != entities.size()) {
    return false;
  }
  // Matching keys do not show that an entity kept its kind, so the kinds are compared in order as
  // well.
  size_t position = 0;
  for (const EntityHandle handle : entities.inOrder()) {
    if (kindOf(entities.fields(handle)) != kinds_[position++]) return false;
  }
  return true;
}

void WithdrawalIndex::refresh(const RunEntities& entities, EntityAccountResolver& resolver) {
  if (holdsFor(entities, resolver)) return;
  // Saved across the reset below, so that a rebuilt index gets a number one higher instead of
  // starting again.
  const uint64_t listing = listing_ + 1;
  *this = WithdrawalIndex{};
  listing_ = listing;
  kinds_.reserve(entities.size());
  for (const EntityHandle handle : entities.inOrder()) {
    const std::string& id = entities.id(handle);
    const Entity* entity = &entities.fields(handle);
    const EntryKind kind = kindOf(*entity);
    kinds_.push_back(kind);
    if (kind != EntryKind::neither) {
      const std::string* accountId = resolver.findAccountId(*entity, kAccountResolutionDepth);
      if (kind == EntryKind::cash) {
        cashIds_.push_back(id);
        if (accountId) {
          cashIdsByAccount_[*accountId].push_back(id);
          cashHandlesByAccount_[*accountId].push_back(handle);
        } else {
          outsideCashIds_.push_back(id);
        }
      } else {
        // The position is read before the push below: with two ids listed, the new one is stored
        // as 2.
        if (accountId) nonCashByAccount_[*accountId].push_back(nonCashIds_.size());
        nonCashIds_.push_back(id);
        nonCashHandles_.push_back(handle);
      }
    }
  }
  resolver_ = &resolver;
  handles_ = &entities.handles();
  keyRevision_ = entities.keyRevision();
  tablesRevision_ = resolver.tablesRevision();
}

}  // namespace kestrova::engine
