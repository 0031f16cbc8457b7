/*
 * Turns stored JSON into appearance settings and back, and applies partial changes. Reading starts
 * from a default-constructed value and replaces a field when the stored value is usable, so the
 * defaults live in the struct's member initialisers alone.
 */
#include "app/data/appearance_settings.h"

#include "app/data/tolerant_enum.h"
#include "engine/base/json_read.h"

namespace kestrova::app {

using engine::Json;
using engine::jsonread::find;

AppThemeMode appThemeModeFromJson(const Json& value) {
  return enumNamedOr(&value, appThemeModeNames, AppThemeMode::light);
}

AppFontScale appFontScaleFromJson(const Json& value) {
  return enumNamedOr(&value, appFontScaleNames, AppFontScale::regular);
}

AppearanceSettings AppearanceSettings::fromJson(const Json& json) {
  AppearanceSettings settings;
  const Json* presetId = find(json, "colorPresetId");
  // The kind is tested before get_ref, which throws on a value that is not a string.
  if (presetId && presetId->is_string() && !presetId->get_ref<const std::string&>().empty()) {
    settings.colorPresetId = presetId->get<std::string>();
  }
  // The fallback is the field's own value, still the default at this point.
  settings.themeMode = enumNamedOr(find(json, "themeMode"), appThemeModeNames, settings.themeMode);
  settings.fontScale = enumNamedOr(find(json, "fontScale"), appFontScaleNames, settings.fontScale);
  return settings;
}

Json AppearanceSettings::toJson() const {
  return {{"colorPresetId", colorPresetId}, {"themeMode", jsonName(themeMode)}, {"fontScale", jsonName(fontScale)}};
}

AppearanceSettings AppearanceSettings::copyWith(const Patch& patch) const {
  // An empty preset id in the patch counts as present and replaces the current one.
  return {.colorPresetId = patch.colorPresetId.value_or(colorPresetId),
          .themeMode = patch.themeMode.value_or(themeMode),
          .fontScale = patch.fontScale.value_or(fontScale)};
}

}  // namespace kestrova::app
