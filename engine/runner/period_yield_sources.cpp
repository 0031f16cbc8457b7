#include "engine/runner/period_yield_sources.h"

namespace kestrova::engine {

uint32_t PeriodYieldSources::indexOf(EntityHandle handle, EntityType type, std::string_view idEnding,
                                     const EntityPtr& holding) {
  if (lastOfHandle_.size() <= handle) lastOfHandle_.resize(handle + 1, 0);
  // The endings come from a few fixed texts: the same text is nearly always the same characters.
  const auto sameEnding = [idEnding](std::string_view ending) {
    return (ending.data() == idEnding.data() && ending.size() == idEnding.size()) || ending == idEnding;
  };
  // The sources of the holding as it stands come last among its handle's, and a source holds its
  // holding, so an entity at the same address is the same holding. The search ends at a source of
  // another: a holding that comes back makes its sources again, which read the same.
  for (uint32_t next = lastOfHandle_[handle]; next != 0; next = previousOfHandle_[next - 1]) {
    const PeriodYieldSource& source = sources_[next - 1];
    if (source.holding != holding) break;
    if (source.type == type && sameEnding(source.idEnding)) return next - 1;
  }
  sources_.push_back(PeriodYieldSource::of(type, idEnding, holding, handle));
  previousOfHandle_.push_back(lastOfHandle_[handle]);
  lastOfHandle_[handle] = static_cast<uint32_t>(sources_.size());
  return static_cast<uint32_t>(sources_.size() - 1);
}

void PeriodYieldSources::cutTo(size_t count) {
  while (sources_.size() > count) {
    lastOfHandle_[sources_.back().holdingKey] = previousOfHandle_.back();
    sources_.pop_back();
    previousOfHandle_.pop_back();
  }
}

}  // namespace kestrova::engine
