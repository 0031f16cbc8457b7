#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/enum_names.h"
#include "engine/base/json.h"

namespace kestrova::app {

enum class AppThemeMode { system, light, dark };
enum class AppFontScale { small, regular, large, extraLarge };

inline constexpr engine::EnumNames<AppThemeMode, 3> appThemeModeNames{"AppThemeMode", {"system", "light", "dark"}};
inline constexpr engine::EnumNames<AppFontScale, 4> appFontScaleNames{"AppFontScale",
                                                                      {"small", "regular", "large", "extraLarge"}};

inline std::string_view jsonName(AppThemeMode value) {
  return appThemeModeNames.name(value);
}
inline std::string_view jsonName(AppFontScale value) {
  return appFontScaleNames.name(value);
}

// The value a stored text names exactly; light, or regular, for anything else.
AppThemeMode appThemeModeFromJson(const engine::Json& value);
AppFontScale appFontScaleFromJson(const engine::Json& value);

// How the application looks: colour preset, theme and text size. The preset id is not checked
// against the known presets here; an unknown one is resolved where the appearance is applied.
struct AppearanceSettings {
  std::string colorPresetId = "teal";
  AppThemeMode themeMode = AppThemeMode::light;
  AppFontScale fontScale = AppFontScale::regular;

  // Tolerant reader: every missing, null, mistyped or unknown value takes its default, and so
  // does an empty preset id.
  static AppearanceSettings fromJson(const engine::Json& json);
  // {"colorPresetId", "themeMode", "fontScale"}.
  engine::Json toJson() const;

  struct Patch {
    std::optional<std::string> colorPresetId;
    std::optional<AppThemeMode> themeMode;
    std::optional<AppFontScale> fontScale;
  };
  // An absent value keeps the current one.
  AppearanceSettings copyWith(const Patch& patch) const;

  bool operator==(const AppearanceSettings&) const = default;
};

}  // namespace kestrova::app
