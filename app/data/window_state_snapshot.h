#pragma once

#include <optional>

#include "app/store/preference_tables.h"
#include "engine/base/json.h"

namespace kestrova::app {

// The main window's normal bounds, in logical pixels, and whether it was maximised: the local
// preference "window_state".
struct WindowStateSnapshot {
  static constexpr const char* preferenceKey = windowStatePreferenceKey;
  static constexpr double minimumWidth = 800;
  static constexpr double minimumHeight = 600;

  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  bool isMaximized = false;

  // None unless the value is an object whose "x", "y", "width" and "height" are finite numbers;
  // "isMaximized" counts only as the boolean true.
  static std::optional<WindowStateSnapshot> fromJson(const engine::Json& value);
  // {"x", "y", "width", "height", "isMaximized"}.
  engine::Json toJson() const;
  // Finite, at least 800 wide and 600 high.
  bool hasValidBounds() const;

  bool operator==(const WindowStateSnapshot&) const = default;
};

}  // namespace kestrova::app
