/*
 * Makes a holding's profile the first time it is asked for, dropping profiles of another table
 * first.
 */
#include "engine/runner/state/preview_accrual_profiles.h"

namespace kestrova::engine {

PreviewAccrualProfile& PreviewAccrualProfiles::firstProfileFor(const std::shared_ptr<const EntityHandles>& table,
                                                               EntityHandle handle, FunctionRef<bool()> reinvests) {
  if (table != table_) {
    table_ = table;
    profiles_->clear();
  }
  // Growing may move the profiles, so references handed out earlier may dangle afterwards.
  if (handle >= profiles_->size()) profiles_->resize(static_cast<size_t>(handle) + 1);
  return (*profiles_)[handle].emplace(PreviewAccrualProfile{.previewProfileReinvests = reinvests()});
}

}  // namespace kestrova::engine
