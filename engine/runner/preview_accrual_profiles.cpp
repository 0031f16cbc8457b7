#include "engine/runner/preview_accrual_profiles.h"

namespace kestrova::engine {

PreviewAccrualProfile& PreviewAccrualProfiles::profileFor(const std::string& holdingId,
                                                          const std::function<bool()>& reinvests) {
  if (const auto found = byHoldingId_.find(holdingId); found != byHoldingId_.end()) return found->second;
  return byHoldingId_.emplace(holdingId, PreviewAccrualProfile{.previewProfileReinvests = reinvests()}).first->second;
}

PreviewAccrualProfile& PreviewAccrualProfiles::profileFor(const std::shared_ptr<EntityHandles>& table,
                                                          EntityHandle handle, const std::string& holdingId,
                                                          const std::function<bool()>& reinvests) {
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

BasicEntity* PreviewAccrualProfiles::writableHolding(const EntityPtr& entry) {
  const auto found = byHoldingId_.find(entry->id);
  if (found == byHoldingId_.end() || !found->second.holdsAlone(entry)) return nullptr;
  return found->second.holding.get();
}

BasicEntity* PreviewAccrualProfiles::writableHolding(const std::shared_ptr<EntityHandles>& table, EntityHandle handle,
                                                     const EntityPtr& entry) {
  if (table != byHandleTable_ || handle >= byHandle_.size() || byHandle_[handle] == nullptr) {
    return writableHolding(entry);
  }
  const PreviewAccrualProfile& profile = *byHandle_[handle];
  return profile.holdsAlone(entry) ? profile.holding.get() : nullptr;
}

}  // namespace kestrova::engine
