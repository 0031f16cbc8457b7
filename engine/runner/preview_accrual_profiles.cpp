#include "engine/runner/preview_accrual_profiles.h"

namespace kestrova::engine {

PreviewAccrualProfile& PreviewAccrualProfiles::profileFor(const std::string& holdingId, FunctionRef<bool()> reinvests) {
  if (const auto found = byHoldingId_.find(holdingId); found != byHoldingId_.end()) return found->second;
  return byHoldingId_.emplace(holdingId, PreviewAccrualProfile{.previewProfileReinvests = reinvests()}).first->second;
}

PreviewAccrualProfile& PreviewAccrualProfiles::firstProfileFor(const std::shared_ptr<EntityHandles>& table,
                                                               EntityHandle handle, const std::string& holdingId,
                                                               FunctionRef<bool()> reinvests) {
  if (table != byHandleTable_) {
    byHandleTable_ = table;
    byHandle_.clear();
  }
  if (handle >= byHandle_.size()) byHandle_.resize(static_cast<size_t>(handle) + 1, nullptr);
  PreviewAccrualProfile*& known = byHandle_[handle];
  // Map elements keep their addresses while others are added.
  if (known == nullptr) known = &profileFor(holdingId, reinvests);
  return *known;
}

}  // namespace kestrova::engine
