#pragma once

#include <QRgb>
#include <QString>
#include <array>

#include "ui/theme/color_scheme.h"

namespace kestrova::ui {

// A colour choice of Settings: the stored id, the label shown and the seed of the scheme.
struct AppColorPreset {
  const char* id;
  const char* label;
  QRgb seedColor;
  SchemeVariant variant;
};

// In the order Settings shows them; teal first, and the default.
inline constexpr std::array<AppColorPreset, 10> appColorPresets{{
    {"teal", "Teal", 0xFF1F6A59, SchemeVariant::tonalSpot},
    {"indigo", "Indigo", 0xFF3F51B5, SchemeVariant::tonalSpot},
    {"forest", "Forest", 0xFF2E7D32, SchemeVariant::tonalSpot},
    {"ocean", "Ocean", 0xFF1565C0, SchemeVariant::tonalSpot},
    {"monochrome", "Mono", 0xFF424242, SchemeVariant::monochrome},
    {"cyan", "Cyan", 0xFF00838F, SchemeVariant::tonalSpot},
    {"purple", "Purple", 0xFF7B1FA2, SchemeVariant::tonalSpot},
    {"crimson", "Crimson", 0xFFC62828, SchemeVariant::tonalSpot},
    {"amber", "Amber", 0xFFA15C00, SchemeVariant::tonalSpot},
    {"orange", "Orange", 0xFFC45100, SchemeVariant::tonalSpot},
}};

// The preset whose id is exactly this text; teal for any other text.
const AppColorPreset& presetById(const QString& id);

}  // namespace kestrova::ui
