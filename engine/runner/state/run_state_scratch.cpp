#include "engine/runner/state/run_state_scratch.h"

#include <algorithm>
#include <utility>

namespace kestrova::engine {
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
  copy_->entities.clear();
  copy_->periodDerived.clear();
  copy_->periodTaxEntities.clear();
  copy_->periodYields.clear();
  copy_->yieldSources.clear();
  copy_->periodExpenses.clear();
  copy_->periodIncomes.clear();
  owner_.spares_.push_back(std::move(copy_));
}

RunState& RunStateScratch::Lease::copyOf(const RunState& state, bool previewCopy) {
  RunState& copy = *copy_;
  // Assigning vectors reuses their storage and the ledgers' lots.
  copy.entities = state.entities;
  copy.periodDerived.clear();
  copy.periodTaxEntities.clear();
  copy.periodTaxes.clear();
  copy.periodFederalComputation.reset();
  copy.periodYields.clear();
  copy.yieldSources.clear();
  copy.periodExpenses.clear();
  copy.periodIncomes.clear();
  copy.withdrawalAccumulator.clear();
  copy.keepDetail = false;
  copy.keepEntityDetails = false;
  copy.yieldsAsFigures = false;
  copy.previewCopy = previewCopy;
  return copy;
}

}  // namespace kestrova::engine
