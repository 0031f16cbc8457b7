#include "engine/runner/state/period_yield_sources.h"

#include <algorithm>

namespace kestrova::engine {

uint32_t PeriodYieldSources::find(EntityHandle handle, EntityType type, std::string_view idEnding,
                                  const EntityPtr& holding) {
  // The sources of the holding as it stands come last among its handle's, and a source holds its
  // holding, so an entity at the same address is the same holding. The search ends at a source of
  // another: a holding that comes back makes its sources again, which read the same.
  uint32_t found = 0;
  const uint32_t last = handle < lastOfHandle_.size() ? lastOfHandle_[handle] : 0;
  for (uint32_t next = last; next != 0; next = previousOfHandle_[next - 1]) {
    const PeriodYieldSource& source = sources_[next - 1];
    if (source.holding != holding) break;
    if (source.type == type && sameIdEnding(source.idEnding, idEnding)) {
      found = next;
      break;
    }
  }
  if (found == 0) found = add(handle, type, idEnding, holding) + 1;
  if (const size_t slot = recentSlotOf(handle, type); slot != SIZE_MAX) {
    if (recentOfSlot_.size() <= slot) recentOfSlot_.resize(slot + 1, 0);
    recentOfSlot_[slot] = found;
  }
  return found - 1;
}

uint32_t PeriodYieldSources::add(EntityHandle handle, EntityType type, std::string_view idEnding,
                                 const EntityPtr& holding) {
  if (lastOfHandle_.size() <= handle) lastOfHandle_.resize(handle + 1, 0);
  const uint32_t last = lastOfHandle_[handle];
  // A source of another holding ends the run of the sources the recent ones may be.
  if (last != 0 && sources_[last - 1].holding != holding) forgetRecentOf(handle);
  sources_.push_back(PeriodYieldSource::of(type, idEnding, holding, handle));
  previousOfHandle_.push_back(last);
  lastOfHandle_[handle] = static_cast<uint32_t>(sources_.size());
  return static_cast<uint32_t>(sources_.size() - 1);
}

void PeriodYieldSources::forgetRecentOf(EntityHandle handle) {
  const size_t first = static_cast<size_t>(handle) * recentTypeCount;
  if (first >= recentOfSlot_.size()) return;
  std::fill_n(recentOfSlot_.begin() + static_cast<std::ptrdiff_t>(first),
              std::min(recentTypeCount, recentOfSlot_.size() - first), 0);
}

void PeriodYieldSources::dropAfter(size_t count) {
  while (sources_.size() > count) {
    const EntityHandle handle = sources_.back().holdingKey;
    lastOfHandle_[handle] = previousOfHandle_.back();
    forgetRecentOf(handle);
    sources_.pop_back();
    previousOfHandle_.pop_back();
  }
}

}  // namespace kestrova::engine
