#include "engine/runner/run_state_scratch.h"

#include <algorithm>
#include <utility>

namespace kestrova::engine {
namespace {

// Makes `copy` equal to `original`; when both hold the same keys in the same order only the values
// are assigned.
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
  // Assigning a vector reuses its slots and the ledgers' lots.
  copy.holdingLedgers = state.holdingLedgers;
  if (withAccrualMarks) {
    copy.lastProcessedById = state.lastProcessedById;
  } else {
    copy.lastProcessedById.reset(state.lastProcessedById.sharedTable());
  }
  copy.periodDerived.clear();
  copy.periodTaxEntities.clear();
  copy.withdrawalAccumulator.clear();
  copy.keepDetail = false;
  copy.previewCopy = previewCopy;
  return copy;
}

}  // namespace kestrova::engine
