#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "engine/base/function_ref.h"
#include "engine/runner/state/entity_handles.h"
#include "engine/runner/state/preview_derived_slot.h"
#include "engine/runner/state/scratch_loan.h"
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

// The profiles of a run's holdings by handle, kept for the whole run. Their storage comes from,
// and goes back to, the run's scratch, where the next run fills it with profiles of its own.
class PreviewAccrualProfiles {
 public:
  // What a run leaves to the next: the profiles' slots.
  using Scratch = std::vector<std::optional<PreviewAccrualProfile>>;

  explicit PreviewAccrualProfiles(Scratch* scratch = nullptr) : profiles_(scratch) {}

  // The profile of the holding under `handle` in `table`, made with `reinvests()` on first use.
  // Inline: every checkpoint of every holding asks, and all but the first find it at once.
  PreviewAccrualProfile& profileFor(const std::shared_ptr<const EntityHandles>& table, EntityHandle handle,
                                    FunctionRef<bool()> reinvests) {
    if (table == table_ && handle < profiles_->size() && (*profiles_)[handle]) return *(*profiles_)[handle];
    return firstProfileFor(table, handle, reinvests);
  }

 private:
  PreviewAccrualProfile& firstProfileFor(const std::shared_ptr<const EntityHandles>& table, EntityHandle handle,
                                         FunctionRef<bool()> reinvests);

  ScratchLoan<Scratch> profiles_;
  // The numbering the handles are of, kept so that no other takes its address; profiles asked
  // for in another start afresh.
  std::shared_ptr<const EntityHandles> table_;
};

}  // namespace kestrova::engine
