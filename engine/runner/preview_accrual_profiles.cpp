#include "engine/runner/preview_accrual_profiles.h"

namespace kestrova::engine {

PreviewAccrualProfile& PreviewAccrualProfiles::profileFor(const std::string& holdingId,
                                                          const std::function<bool()>& reinvests) {
  if (const auto found = byHoldingId_.find(holdingId); found != byHoldingId_.end()) return found->second;
  return byHoldingId_.emplace(holdingId, PreviewAccrualProfile{.previewProfileReinvests = reinvests()}).first->second;
}

BasicEntity* PreviewAccrualProfiles::writableHolding(const EntityPtr& entry) {
  const auto found = byHoldingId_.find(entry->id);
  if (found == byHoldingId_.end() || !found->second.holdsAlone(entry)) return nullptr;
  return found->second.holding.get();
}

}  // namespace kestrova::engine
