#include "engine/runner/state/withdrawal_index.h"

#include "engine/state/basic_entity.h"
#include "engine/state/casting.h"

namespace kestrova::engine {

WithdrawalIndex::EntryKind WithdrawalIndex::kindOf(const Entity& entity) {
  if (!isa<BasicEntity>(entity)) return EntryKind::neither;
  return entity.entityType() == EntityType::cash ? EntryKind::cash : EntryKind::nonCash;
}

bool WithdrawalIndex::holdsFor(const RunEntities& entities, const EntityAccountResolver& resolver) const {
  if (resolver_ != &resolver || handles_ != &entities.handles() || tablesRevision_ != resolver.tablesRevision()) {
    return false;
  }
  // The same key revision means the same entries, each with an entity of the same kind and type.
  if (keyRevision_ == entities.keyRevision()) return true;
  // The revision changes also each time a view hides entries and shows them again, which leaves
  // them as they were: the order and the kinds say whether they are.
  if (order_ != entities.inOrder()) return false;
  size_t position = 0;
  for (const EntityHandle handle : entities.inOrder()) {
    if (kindOf(entities.fields(handle)) != kinds_[position++]) return false;
  }
  return true;
}

void WithdrawalIndex::refresh(const RunEntities& entities, EntityAccountResolver& resolver) {
  if (!holdsFor(entities, resolver)) list(entities, resolver);
  keyRevision_ = entities.keyRevision();
}

std::optional<const std::string*> WithdrawalIndex::listedAccountId(EntityHandle handle,
                                                                   const EntityAccountResolver& resolver) const {
  if (resolver_ != &resolver || tablesRevision_ != resolver.tablesRevision() || handle >= accountPlaces_.size()) {
    return std::nullopt;
  }
  const uint32_t place = accountPlaces_[handle];
  if (place == kNotListed) return std::nullopt;
  return place == kNoAccount ? nullptr : &accountIds_[place];
}

void WithdrawalIndex::list(const RunEntities& entities, EntityAccountResolver& resolver) {
  const uint64_t listing = listing_ + 1;
  *this = WithdrawalIndex{};
  listing_ = listing;
  kinds_.reserve(entities.size());
  accountPlaces_.assign(entities.handles().size(), kNotListed);
  for (const EntityHandle handle : entities.inOrder()) {
    const std::string& id = entities.id(handle);
    const Entity* entity = &entities.fields(handle);
    const EntryKind kind = kindOf(*entity);
    kinds_.push_back(kind);
    if (kind != EntryKind::neither) {
      const std::string* accountId = resolver.findAccountId(*entity, accountSourceDepth);
      accountPlaces_[handle] = accountId ? static_cast<uint32_t>(accountIds_.size()) : kNoAccount;
      if (accountId) accountIds_.push_back(*accountId);
      if (kind == EntryKind::cash) {
        cashIds_.push_back(id);
        cashHandles_.push_back(handle);
        if (accountId) {
          cashHandlesByAccount_[*accountId].push_back(handle);
        } else {
          outsideCashIds_.push_back(id);
        }
      } else {
        if (accountId) nonCashByAccount_[*accountId].push_back(nonCashIds_.size());
        nonCashIds_.push_back(id);
        nonCashHandles_.push_back(handle);
      }
    }
  }
  resolver_ = &resolver;
  handles_ = &entities.handles();
  order_ = entities.inOrder();
  tablesRevision_ = resolver.tablesRevision();
}

}  // namespace kestrova::engine
