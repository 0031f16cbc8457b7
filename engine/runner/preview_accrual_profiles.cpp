#include "engine/runner/preview_accrual_profiles.h"

namespace kestrova::engine {

PreviewAccrualProfile& PreviewAccrualProfiles::profileFor(const std::string& holdingId,
                                                          const std::function<bool()>& reinvests) {
  if (const auto found = byHoldingId_.find(holdingId); found != byHoldingId_.end()) return found->second;
  return byHoldingId_.emplace(holdingId, PreviewAccrualProfile{.previewProfileReinvests = reinvests()}).first->second;
}

}  // namespace kestrova::engine
