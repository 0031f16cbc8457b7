/*
 * Finds a colour preset by scanning the fixed table, falling back to its first entry.
 */
#include "ui/theme/app_color_presets.h"

namespace kestrova::ui {

const AppColorPreset& presetById(const QString& id) {
  for (const AppColorPreset& preset : appColorPresets) {
    if (id == QLatin1String(preset.id)) return preset;
  }
  return appColorPresets.front();
}

}  // namespace kestrova::ui
