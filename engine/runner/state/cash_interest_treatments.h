#pragma once

#include <cstdint>

#include "engine/runner/state/entity_handles.h"
#include "engine/runner/state/handle_values.h"
#include "engine/tax/tax_treatment.h"

namespace kestrova::engine {

// The tax treatment of the interest each cash entry earns, by the entry's handle. The account
// resolver answers by the interest's id, which the handle stands for, and keeps its answer until
// its tables change; so a treatment it gave is kept as long, and interest booked again builds no
// id to ask for it.
class CashInterestTreatments {
 public:
  // The treatment kept for `handle` of the numbering `handles` while the resolver's tables have
  // the revision `tablesRevision`; null when none is kept.
  const TaxTreatment* find(const EntityHandles& handles, uint64_t tablesRevision, EntityHandle handle) {
    if (&handles != handles_ || tablesRevision != tablesRevision_) {
      treatments_.clear();
      handles_ = &handles;
      tablesRevision_ = tablesRevision;
    }
    return treatments_.find(handle);
  }
  // Keeps `treatment` for `handle`, after find() for the same numbering and revision.
  void keep(EntityHandle handle, TaxTreatment treatment) { treatments_.set(handle, treatment); }

 private:
  const EntityHandles* handles_ = nullptr;
  uint64_t tablesRevision_ = 0;
  HandleValues<TaxTreatment> treatments_;
};

}  // namespace kestrova::engine
