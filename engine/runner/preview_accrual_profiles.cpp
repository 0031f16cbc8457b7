/*
 * Finds a holding's profile by id in a map and remembers its address by handle, so that later
 * look-ups skip the id. The constructor takes over the scratch's containers and the destructor
 * hands them back, so the scratch must outlive the object.
 */
#include "engine/runner/preview_accrual_profiles.h"

#include <utility>

namespace kestrova::engine {

PreviewAccrualProfiles::PreviewAccrualProfiles(Scratch* scratch) : scratch_(scratch) {
  if (scratch_ == nullptr) return;
  byHoldingId_ = std::move(scratch_->byHoldingId);
  byHoldingId_.clearKeepingEntries();
  byHandle_ = std::move(scratch_->byHandle);
  // The old pointers lead to an earlier run's profiles; only the vector's capacity is reused.
  byHandle_.clear();
}

PreviewAccrualProfiles::~PreviewAccrualProfiles() {
  if (scratch_ == nullptr) return;
  scratch_->byHoldingId = std::move(byHoldingId_);
  scratch_->byHandle = std::move(byHandle_);
}

PreviewAccrualProfile& PreviewAccrualProfiles::profileFor(const std::string& holdingId, FunctionRef<bool()> reinvests) {
  auto& profiles = byHoldingId_.map();
  if (const auto found = profiles.find(holdingId); found != profiles.end()) return found->second;
  // The setting is asked only here, so a later change of it does not reach a profile already made.
  return byHoldingId_.insertNew(holdingId, PreviewAccrualProfile{.previewProfileReinvests = reinvests()})->second;
}

PreviewAccrualProfile& PreviewAccrualProfiles::firstProfileFor(const std::shared_ptr<EntityHandles>& table,
                                                               EntityHandle handle, const std::string& holdingId,
                                                               FunctionRef<bool()> reinvests) {
  if (table != byHandleTable_) {
    // A handle has meaning only within its table, so pointers found under another one are dropped;
    // the profiles by id stay.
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
