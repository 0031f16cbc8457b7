#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/runner/preview_derived_slot.h"
#include "engine/state/basic_entity.h"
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
};

// The profiles of a run's holdings by holding id, kept for the whole run.
class PreviewAccrualProfiles {
 public:
  // The holding's profile, made with `reinvests()` on first use.
  PreviewAccrualProfile& profileFor(const std::string& holdingId, const std::function<bool()>& reinvests);

 private:
  std::unordered_map<std::string, PreviewAccrualProfile> byHoldingId_;
};

}  // namespace kestrova::engine
