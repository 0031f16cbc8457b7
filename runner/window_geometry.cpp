/*
 * Works out a window's default size from its display, capping each side before applying its
 * minimum.
 */
#include "runner/window_geometry.h"

#include <algorithm>
#include <cmath>

namespace kestrova::runner {

std::optional<QSize> defaultWindowSize(std::optional<QSize> displaySize) {
  // isEmpty() also holds when just one side is zero or negative.
  if (!displaySize || displaySize->isEmpty()) return std::nullopt;
  const double width = std::max(std::min(0.9 * displaySize->width(), 1600.0), 800.0);
  const double height = std::max(std::min(0.85 * displaySize->height(), 1200.0), 600.0);
  return QSize(static_cast<int>(std::floor(width)), static_cast<int>(std::floor(height)));
}

}  // namespace kestrova::runner
