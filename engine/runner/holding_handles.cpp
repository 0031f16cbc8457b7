#include "engine/runner/holding_handles.h"

namespace kestrova::engine {

HoldingHandle HoldingHandles::intern(const std::string& id) {
  const auto [found, added] = byId_.try_emplace(id, static_cast<HoldingHandle>(ids_.size()));
  if (added) {
    ids_.push_back(id);
    places_.emplace_back();
    sightings_.emplace_back();
  }
  return found->second;
}

std::optional<HoldingHandle> HoldingHandles::find(const std::string& id) const {
  const auto found = byId_.find(id);
  if (found == byId_.end()) return std::nullopt;
  return found->second;
}

HoldingHandle HoldingHandles::ofEntity(const EntityPtr& entity) {
  const Entity* address = entity.get();
  if (const auto known = byAddress_.find(address); known != byAddress_.end()) {
    // While the entity seen at this address lives, no other can stand there.
    if (!sightings_[known->second].entity.expired()) return known->second;
  }
  const HoldingHandle handle = intern(entity->id);
  Sighting& last = sightings_[handle];
  if (last.address != nullptr) {
    const auto previous = byAddress_.find(last.address);
    if (previous != byAddress_.end() && previous->second == handle) byAddress_.erase(previous);
  }
  byAddress_.insert_or_assign(address, handle);
  last = {.entity = entity, .address = address};
  return handle;
}

}  // namespace kestrova::engine
