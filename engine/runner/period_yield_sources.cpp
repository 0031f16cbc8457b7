/*
 * Appends and removes yield sources while keeping a chain for each handle, newest source first.
 */
#include "engine/runner/period_yield_sources.h"

namespace kestrova::engine {

uint32_t PeriodYieldSources::add(EntityHandle handle, EntityType type, std::string_view idEnding,
                                 const EntityPtr& holding) {
  if (lastOfHandle_.size() <= handle) lastOfHandle_.resize(handle + 1, 0);
  sources_.push_back(PeriodYieldSource::of(type, idEnding, holding, handle));
  previousOfHandle_.push_back(lastOfHandle_[handle]);
  // The size after the push is the index plus one: the first source is kept as 1, which leaves 0
  // for none.
  lastOfHandle_[handle] = static_cast<uint32_t>(sources_.size());
  return static_cast<uint32_t>(sources_.size() - 1);
}

void PeriodYieldSources::dropAfter(size_t count) {
  while (sources_.size() > count) {
    // Going from the back, each step makes the handle's previous source its last again.
    lastOfHandle_[sources_.back().holdingKey] = previousOfHandle_.back();
    sources_.pop_back();
    previousOfHandle_.pop_back();
  }
}

}  // namespace kestrova::engine
