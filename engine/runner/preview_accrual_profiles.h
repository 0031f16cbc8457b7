#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/runner/entity_handles.h"
#include "engine/runner/preview_derived_slot.h"
#include "engine/state/basic_entity.h"
#include "engine/state/entity.h"
#include "engine/tax/tax_treatment.h"

namespace kestrova::engine {

// What the lean valuation of one holding learns once and reuses at every later checkpoint.
struct PreviewAccrualProfile {
  // The account's dividend setting when the holding was first valued.
  bool previewProfileReinvests = true;
  // The tax treatment of each kind of derived amount, by slot; empty until first needed.
  std::array<std::optional<TaxTreatment>, 5> previewSlotTreatments;
  // The holding as the lean valuation last made it; the run's entities map shares it.
  std::shared_ptr<BasicEntity> holding;

  std::optional<TaxTreatment>& treatment(PreviewDerivedSlot slot) {
    return previewSlotTreatments[static_cast<size_t>(slot)];
  }

  // Whether `entry`, the run's map entry itself (not a copy of it), holds the entity this profile
  // made and only the map and the profile hold it: then no recorded result, no preview's copy of
  // the state, no other run and not the set-up can see it change, and it may change in place.
  bool holdsAlone(const EntityPtr& entry) const {
    return holding != nullptr && holding.get() == entry.get() && holding.use_count() == 2;
  }
};

// The profiles of a run's holdings by holding id, kept for the whole run.
class PreviewAccrualProfiles {
 public:
  // The holding's profile, made with `reinvests()` on first use.
  PreviewAccrualProfile& profileFor(const std::string& holdingId, const std::function<bool()>& reinvests);
  // The same, found by the holding's handle in `table` once the holding has been seen under it.
  PreviewAccrualProfile& profileFor(const std::shared_ptr<EntityHandles>& table, EntityHandle handle,
                                    const std::string& holdingId, const std::function<bool()>& reinvests);

  // The holding's entity to change in place: the one the lean valuation made for it when the
  // profile holdsAlone(entry), else null.
  BasicEntity* writableHolding(const EntityPtr& entry);
  // The same, found without the id once the holding has been seen under `handle` in `table`.
  BasicEntity* writableHolding(const std::shared_ptr<EntityHandles>& table, EntityHandle handle,
                               const EntityPtr& entry);

 private:
  std::unordered_map<std::string, PreviewAccrualProfile> byHoldingId_;
  // The profiles by handle in byHandleTable_, which is kept so that no other table takes its
  // address; a look-up in another table starts them afresh.
  std::shared_ptr<EntityHandles> byHandleTable_;
  std::vector<PreviewAccrualProfile*> byHandle_;
};

}  // namespace kestrova::engine
