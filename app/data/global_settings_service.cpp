/*
 * Joins two stores into one settings object: the settings row and a local preference that holds
 * the appearance. Loading reads both and lays the appearance over the row's settings; saving
 * splits the object again and writes both parts inside one unit.
 */
#include "app/data/global_settings_service.h"

namespace kestrova::app {

GlobalSettingsService::GlobalSettingsService(TavorinDatabase* database)
    : database_(requireInjectedDatabase(database)), settings_(database), preferences_(database) {}

GlobalSettings GlobalSettingsService::loadSettings() const {
  const GlobalSettings stored = settings_.loadSettings();
  const std::optional<engine::Json> appearance = preferences_.getJson(appearancePreferenceKey);
  // The appearance is always set in the patch, so whatever the row's document might hold under
  // that key is replaced, by the defaults if need be.
  return stored.copyWith({.appearance = appearance && appearance->is_object()
                                            ? AppearanceSettings::fromJson(*appearance)
                                            : AppearanceSettings{}});
}

QCoro::Task<> GlobalSettingsService::saveSettings(GlobalSettings settings) {
  co_await database_.writeUserData([&](UserDataWriteContext& unit) { saveSettings(unit, settings); });
}

void GlobalSettingsService::saveSettings(UserDataWriteContext& unit, const GlobalSettings& settings) {
  // Both repositories get the nested unit rather than opening their own, which ties the two writes
  // together even when the caller's unit holds other work.
  unit.writeUserData([&](UserDataWriteContext& nested) {
    settings_.saveSettings(nested, settings);
    preferences_.setJson(nested, appearancePreferenceKey, settings.appearance.toJson());
  });
}

}  // namespace kestrova::app
