#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/ordered_map.h"
#include "engine/state/entity.h"

namespace kestrova::engine {

// The dense number of an id in a HoldingHandles table.
using HoldingHandle = uint32_t;

// Dense numbers for the ids of one run's holdings and other valued entities, so that the run's
// per-holding tables are vectors. An id gets its number on first use and keeps it for as long as
// the table lives, also while its holding is gone from the run and after it comes back: nothing
// invalidates a number. A run's state and the preview copies made of it share one table; tables
// are never shared between runs, which use them from their own threads.
class HoldingHandles {
 public:
  // The handle of `id`, given now if the id has none.
  HoldingHandle intern(const std::string& id);
  std::optional<HoldingHandle> find(const std::string& id) const;
  const std::string& id(HoldingHandle handle) const { return ids_[handle]; }
  size_t size() const { return ids_.size(); }

  // The handle of `entity`'s id. An entity seen before is known by its address, so that a
  // checkpoint of a scheduled entity hashes no id; the address counts only while the entity it
  // was taken from lives, since a new entity may take it over.
  HoldingHandle ofEntity(const EntityPtr& entity);

  // Where the holding last stood in an entities map and in a cost-basis map.
  PositionHint& entityPlace(HoldingHandle handle) { return places_[handle].entity; }
  PositionHint& basisPlace(HoldingHandle handle) { return places_[handle].basis; }

 private:
  struct Places {
    PositionHint entity;
    PositionHint basis;
  };
  // An entity seen lately, by its address, and its handle.
  struct Sighting {
    const Entity* address = nullptr;
    std::weak_ptr<const Entity> entity;
    HoldingHandle handle = 0;
  };
  static constexpr int sightingBits = 6;
  static size_t sightingSlot(const Entity* address);

  std::unordered_map<std::string, HoldingHandle> byId_;
  std::vector<std::string> ids_;
  std::vector<Places> places_;
  // Recent sightings by a hash of the address; a later entity whose address hashes alike takes
  // the slot over.
  std::array<Sighting, size_t{1} << sightingBits> sightings_;
};

}  // namespace kestrova::engine
