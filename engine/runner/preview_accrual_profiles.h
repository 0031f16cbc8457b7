#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/function_ref.h"
#include "engine/base/map_with_spare_entries.h"
#include "engine/runner/entity_handles.h"
#include "engine/runner/preview_derived_slot.h"
#include "engine/tax/tax_treatment.h"

namespace kestrova::engine {

// What the lean valuation of one holding learns once and reuses at every later checkpoint.
struct PreviewAccrualProfile {
  // The account's dividend setting when the holding was first valued.
  bool previewProfileReinvests = true;
  // The tax treatment of each kind of derived amount, by slot; empty until first needed.
  std::array<std::optional<TaxTreatment>, 5> previewSlotTreatments;

  std::optional<TaxTreatment>& treatment(PreviewDerivedSlot slot) {
    return previewSlotTreatments[static_cast<size_t>(slot)];
  }
};

// The profiles of a run's holdings by holding id, kept for the whole run. Their storage comes from,
// and goes back to, the run's scratch, where the next run fills it with profiles of its own.
class PreviewAccrualProfiles {
 public:
  // What a run leaves to the next: the profiles' entries and the handle index.
  struct Scratch {
    MapWithSpareEntries<std::unordered_map<std::string, PreviewAccrualProfile>> byHoldingId;
    std::vector<PreviewAccrualProfile*> byHandle;
  };

  explicit PreviewAccrualProfiles(Scratch* scratch = nullptr);
  ~PreviewAccrualProfiles();
  PreviewAccrualProfiles(const PreviewAccrualProfiles&) = delete;
  PreviewAccrualProfiles& operator=(const PreviewAccrualProfiles&) = delete;

  // The holding's profile, made with `reinvests()` on first use.
  PreviewAccrualProfile& profileFor(const std::string& holdingId, FunctionRef<bool()> reinvests);
  // The same, found by the holding's handle in `table` once the holding has been seen under it.
  // Inline: every checkpoint of every holding asks, and all but the first find it at once.
  PreviewAccrualProfile& profileFor(const std::shared_ptr<EntityHandles>& table, EntityHandle handle,
                                    const std::string& holdingId, FunctionRef<bool()> reinvests) {
    if (table == byHandleTable_ && handle < byHandle_.size() && byHandle_[handle] != nullptr) return *byHandle_[handle];
    return firstProfileFor(table, handle, holdingId, reinvests);
  }

 private:
  // profileFor of a holding not yet seen under its handle in `table`.
  PreviewAccrualProfile& firstProfileFor(const std::shared_ptr<EntityHandles>& table, EntityHandle handle,
                                         const std::string& holdingId, FunctionRef<bool()> reinvests);

  MapWithSpareEntries<std::unordered_map<std::string, PreviewAccrualProfile>> byHoldingId_;
  // The profiles by handle in byHandleTable_, which is kept so that no other table takes its
  // address; a look-up in another table starts them afresh.
  std::shared_ptr<EntityHandles> byHandleTable_;
  std::vector<PreviewAccrualProfile*> byHandle_;
  // Where the storage goes back to; none for storage of this run alone.
  Scratch* scratch_;
};

}  // namespace kestrova::engine
