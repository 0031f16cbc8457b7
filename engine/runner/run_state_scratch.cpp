#include "engine/runner/run_state_scratch.h"

#include <algorithm>
#include <utility>

namespace kestrova::engine {
namespace {

// Makes `copy` equal to `original`; when both hold the same keys only the values are assigned.
template <typename Map>
void copyInPlace(Map& copy, const Map& original) {
  if (copy.size() == original.size()) {
    bool sameKeys = true;
    for (const auto& [key, value] : original) {
      const auto found = copy.find(key);
      if (found == copy.end()) {
        sameKeys = false;
        break;
      }
      found->second = value;
    }
    if (sameKeys) return;
  }
  copy = original;
}

// The same for an ordered map, whose keys must also come in the same order.
template <typename K, typename V>
void copyInPlace(OrderedMap<K, V>& copy, const OrderedMap<K, V>& original) {
  const bool sameKeys = copy.size() == original.size() &&
                        std::equal(copy.begin(), copy.end(), original.begin(),
                                   [](const auto& mine, const auto& theirs) { return mine.first == theirs.first; });
  if (!sameKeys) {
    copy = original;
    return;
  }
  auto target = copy.begin();
  for (const auto& entry : original) (target++)->second = entry.second;
}

}  // namespace

RunStateScratch::Lease::Lease(RunStateScratch& owner) : owner_(owner) {
  if (owner_.spares_.empty()) {
    copy_ = std::make_unique<RunState>();
  } else {
    copy_ = std::move(owner_.spares_.back());
    owner_.spares_.pop_back();
  }
}

RunStateScratch::Lease::~Lease() {
  // A spare shares no entity with the run: the run changes an entity in place only while nothing
  // else holds it.
  for (auto& entry : copy_->entitiesById) entry.second = nullptr;
  copy_->periodDerived.clear();
  copy_->periodTaxEntities.clear();
  owner_.spares_.push_back(std::move(copy_));
}

RunState& RunStateScratch::Lease::copyOf(const RunState& state, bool withAccrualMarks, bool previewCopy) {
  RunState& copy = *copy_;
  copyInPlace(copy.entitiesById, state.entitiesById);
  copyInPlace(copy.valuesById, state.valuesById);
  copyInPlace(copy.holdingLedgers, state.holdingLedgers);
  if (withAccrualMarks) {
    copyInPlace(copy.lastProcessedById, state.lastProcessedById);
  } else {
    copy.lastProcessedById.clear();
  }
  copy.periodDerived.clear();
  copy.periodTaxEntities.clear();
  copy.withdrawalAccumulator.clear();
  copy.keepDetail = false;
  copy.previewCopy = previewCopy;
  return copy;
}

}  // namespace kestrova::engine
