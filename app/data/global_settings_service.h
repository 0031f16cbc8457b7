#pragma once

#include "app/data/financial_settings_repository.h"
#include "app/data/global_settings.h"
#include "app/data/local_preferences_repository.h"

namespace kestrova::app {

// The user-wide settings: the settings row, and the appearance kept in the local preferences.
class GlobalSettingsService {
 public:
  static constexpr const char* appearancePreferenceKey = "appearance_settings";

  explicit GlobalSettingsService(TavorinDatabase* database);

  // The stored settings (defaults when none) with the stored appearance, or the default
  // appearance when the preference is missing or no JSON object.
  GlobalSettings loadSettings() const;
  // The settings row and the appearance, written together or not at all, in a unit of its own
  // that the caller awaits; the service must outlive it.
  QCoro::Task<> saveSettings(GlobalSettings settings);
  void saveSettings(UserDataWriteContext& unit, const GlobalSettings& settings);

 private:
  TavorinDatabase& database_;
  FinancialSettingsRepository settings_;
  LocalPreferencesRepository preferences_;
};

}  // namespace kestrova::app
