#include "engine/runner/preview_accrual_profiles.h"

#include <utility>

#include "engine/base/thread_spares.h"

namespace kestrova::engine {

namespace {

// Two, for a run that makes another one on its thread while it lasts.
constexpr size_t keptStorages = 2;

}  // namespace

PreviewAccrualProfiles::PreviewAccrualProfiles() : storage_(ThreadSpares<Storage, keptStorages>::take()) {
  if (!storage_) {
    storage_ = std::make_unique<Storage>();
    return;
  }
  byHoldingId_ = std::move(storage_->byHoldingId);
  byHoldingId_.clearKeepingEntries();
  byHandle_ = std::move(storage_->byHandle);
  byHandle_.clear();
}

PreviewAccrualProfiles::~PreviewAccrualProfiles() {
  storage_->byHoldingId = std::move(byHoldingId_);
  storage_->byHandle = std::move(byHandle_);
  ThreadSpares<Storage, keptStorages>::giveBack(std::move(storage_));
}

PreviewAccrualProfile& PreviewAccrualProfiles::profileFor(const std::string& holdingId, FunctionRef<bool()> reinvests) {
  auto& profiles = byHoldingId_.map();
  if (const auto found = profiles.find(holdingId); found != profiles.end()) return found->second;
  return byHoldingId_.insertNew(holdingId, PreviewAccrualProfile{.previewProfileReinvests = reinvests()})->second;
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
