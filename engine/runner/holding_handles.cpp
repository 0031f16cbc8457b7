#include "engine/runner/holding_handles.h"

#include <bit>

namespace kestrova::engine {

HoldingHandle HoldingHandles::intern(const std::string& id) {
  const auto [found, added] = byId_.try_emplace(id, static_cast<HoldingHandle>(ids_.size()));
  if (added) {
    ids_.push_back(id);
    places_.emplace_back();
  }
  return found->second;
}

std::optional<HoldingHandle> HoldingHandles::find(const std::string& id) const {
  const auto found = byId_.find(id);
  if (found == byId_.end()) return std::nullopt;
  return found->second;
}

size_t HoldingHandles::sightingSlot(const Entity* address) {
  // Fibonacci hashing; the low bits of an address are alignment and say nothing.
  return static_cast<size_t>(((std::bit_cast<uintptr_t>(address) >> 4) * 0x9E3779B97F4A7C15ull) >> (64 - sightingBits));
}

HoldingHandle HoldingHandles::ofEntity(const EntityPtr& entity) {
  const Entity* address = entity.get();
  Sighting& sighting = sightings_[sightingSlot(address)];
  // While the entity seen at this address lives, no other can stand there.
  if (sighting.address == address && !sighting.entity.expired()) return sighting.handle;
  const HoldingHandle handle = intern(entity->id);
  sighting = {.address = address, .entity = entity, .handle = handle};
  return handle;
}

}  // namespace kestrova::engine
