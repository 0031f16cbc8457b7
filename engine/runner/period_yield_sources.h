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

// The sources of a period's yields, one per holding as valued or sold, type and id ending, found
// by the holding's handle: a yield then keeps only its place, its source's index and its value.
class PeriodYieldSources {
 public:
  // The index of the source of `holding`, the entity under `handle`, for `type` and `idEnding` (a
  // text that lives as long as the program); made at its first yield.
  uint32_t indexOf(EntityHandle handle, EntityType type, std::string_view idEnding, const EntityPtr& holding);

  std::span<const PeriodYieldSource> sources() const { return sources_; }
  size_t size() const { return sources_.size(); }
  // Drops the sources made after the first `count`.
  void cutTo(size_t count);
  void clear() { cutTo(0); }

 private:
  std::vector<PeriodYieldSource> sources_;
  // One more than the index of the source made before each source for its handle; 0 for none.
  std::vector<uint32_t> previousOfHandle_;
  // One more than the index of the last source made for each handle; 0 for none.
  std::vector<uint32_t> lastOfHandle_;
};

}  // namespace kestrova::engine
