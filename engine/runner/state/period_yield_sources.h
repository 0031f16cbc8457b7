#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/results/period_holding_yield.h"
#include "engine/runner/state/run_entities.h"
#include "engine/state/entity.h"

namespace kestrova::engine {

// The sources of a run's yields, one per holding as valued or sold, type and id ending, found by
// the holding's handle: a yield then keeps only its place, its source's index and its value.
class PeriodYieldSources {
 public:
  // The index of the source of `holding`, the entity under `handle`, for `type` and `idEnding` (a
  // text that lives as long as the program); made at its first yield.
  uint32_t indexOf(EntityHandle handle, EntityType type, std::string_view idEnding, const EntityPtr& holding) {
    const uint32_t recent = recentPlaceOf(handle, type, idEnding, holding);
    return recent != 0 ? recent - 1 : find(handle, type, idEnding, holding);
  }
  // One more than that index when it is the source the handle last used for the type and the
  // ending is the very text that source holds, as it nearly always is; 0 otherwise. Inline: it runs
  // at every yield, and it calls nothing and carries no flag beside the index, so that a caller
  // needs no frame for it.
  uint32_t recentPlaceOf(EntityHandle handle, EntityType type, std::string_view idEnding,
                         const EntityPtr& holding) const {
    const size_t slot = recentSlotOf(handle, type);
    if (slot >= recentOfSlot_.size()) return 0;
    const uint32_t recent = recentOfSlot_[slot];
    if (recent == 0) return 0;
    // A recent slot is one type's, so its source is of `type`.
    const PeriodYieldSource& source = sources_[recent - 1];
    if (source.holding != holding || source.idEnding.data() != idEnding.data() ||
        source.idEnding.size() != idEnding.size()) {
      return 0;
    }
    return recent;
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
  // The yield types a handle's recent sources are kept for: dividends, interest and capital gains.
  static constexpr size_t recentTypeCount = 3;
  static_assert(static_cast<size_t>(EntityType::interest) == static_cast<size_t>(EntityType::dividend) + 1 &&
                    static_cast<size_t>(EntityType::capitalGain) == static_cast<size_t>(EntityType::dividend) + 2,
                "the yield types follow one another");
  // The place in recentOfSlot_ of `handle`'s recent source for `type`; past its end for another type.
  static size_t recentSlotOf(EntityHandle handle, EntityType type) {
    const auto offset = static_cast<size_t>(type) - static_cast<size_t>(EntityType::dividend);
    return offset < recentTypeCount ? handle * recentTypeCount + offset : SIZE_MAX;
  }
  // The source of `holding` for `type` and `idEnding` among the handle's sources of the holding as
  // it stands, which come last among the handle's, or one made for it; kept as the handle's recent
  // source for the type.
  uint32_t find(EntityHandle handle, EntityType type, std::string_view idEnding, const EntityPtr& holding);
  // Makes the source find found none for, as the last of its handle's.
  uint32_t add(EntityHandle handle, EntityType type, std::string_view idEnding, const EntityPtr& holding);
  // Forgets the handle's recent sources.
  void forgetRecentOf(EntityHandle handle);
  void dropAfter(size_t count);

  std::vector<PeriodYieldSource> sources_;
  // One more than the index of the source made before each source for its handle; 0 for none.
  std::vector<uint32_t> previousOfHandle_;
  // One more than the index of the last source made for each handle; 0 for none.
  std::vector<uint32_t> lastOfHandle_;
  // One more than the index of the source each handle last used for each yield type, by
  // recentSlotOf; 0 for none. Only sources of the holding as it stands are kept here, so a
  // holding that comes back still makes its sources again.
  std::vector<uint32_t> recentOfSlot_;
};

}  // namespace kestrova::engine
