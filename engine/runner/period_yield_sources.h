#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/results/period_holding_yield.h"
#include "engine/runner/run_entities.h"
#include "engine/state/entity.h"

namespace kestrova::engine {

// The sources of a run's yields, one per holding as valued or sold, type and id ending, found by
// the holding's handle: a yield then keeps only its place, its source's index and its value.
class PeriodYieldSources {
 public:
  // The index of the source of `holding`, the entity under `handle`, for `type` and `idEnding` (a
  // text that lives as long as the program); made at its first yield. Inline: it runs at every yield.
  uint32_t indexOf(EntityHandle handle, EntityType type, std::string_view idEnding, const EntityPtr& holding) {
    // The sources of the holding as it stands come last among its handle's, and a source holds its
    // holding, so an entity at the same address is the same holding. The search ends at a source of
    // another: a holding that comes back makes its sources again, which read the same.
    const uint32_t last = handle < lastOfHandle_.size() ? lastOfHandle_[handle] : 0;
    for (uint32_t next = last; next != 0; next = previousOfHandle_[next - 1]) {
      const PeriodYieldSource& source = sources_[next - 1];
      if (source.holding != holding) break;
      if (source.type == type && sameIdEnding(source.idEnding, idEnding)) return next - 1;
    }
    return add(handle, type, idEnding, holding);
  }

  std::span<const PeriodYieldSource> sources() const { return sources_; }
  size_t size() const { return sources_.size(); }
  // Drops the sources made after the first `count`. Inline: every trial ends with one, and nearly
  // always nothing to drop.
  void cutTo(size_t count) {
    if (sources_.size() > count) dropAfter(count);
  }
  void clear() { cutTo(0); }

 private:
  // Makes the source indexOf found none for, as the last of its handle's.
  uint32_t add(EntityHandle handle, EntityType type, std::string_view idEnding, const EntityPtr& holding);
  void dropAfter(size_t count);

  std::vector<PeriodYieldSource> sources_;
  // One more than the index of the source made before each source for its handle; 0 for none.
  std::vector<uint32_t> previousOfHandle_;
  // One more than the index of the last source made for each handle; 0 for none.
  std::vector<uint32_t> lastOfHandle_;
};

}  // namespace kestrova::engine
