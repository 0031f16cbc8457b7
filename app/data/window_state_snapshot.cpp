/*
 * Turns the stored window state into a snapshot and back, and judges its size as a separate step.
 * Reading rejects bounds that are missing, not numeric or not finite, but accepts a window that is
 * too small, so fromJson succeeding does not mean that hasValidBounds holds.
 */
#include "app/data/window_state_snapshot.h"

#include <cmath>

namespace kestrova::app {
namespace {

std::optional<double> finiteNumber(const engine::Json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_number()) return std::nullopt;
  const double value = found->get<double>();
  // JSON text cannot express infinity, but a Json value built in memory can hold it.
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

std::optional<WindowStateSnapshot> WindowStateSnapshot::fromJson(const engine::Json& value) {
  if (!value.is_object()) return std::nullopt;
  const auto x = finiteNumber(value, "x");
  const auto y = finiteNumber(value, "y");
  const auto width = finiteNumber(value, "width");
  const auto height = finiteNumber(value, "height");
  if (!x || !y || !width || !height) return std::nullopt;
  const auto maximized = value.find("isMaximized");
  // The order of the tests matters: the end check guards the access, and the type check keeps get
  // from throwing on a text such as "true". A missing or odd flag reads as false and does not cost
  // the bounds.
  return WindowStateSnapshot{*x, *y, *width, *height,
                             maximized != value.end() && maximized->is_boolean() && maximized->get<bool>()};
}

engine::Json WindowStateSnapshot::toJson() const {
  engine::Json json = engine::Json::object();
  json["x"] = x;
  json["y"] = y;
  json["width"] = width;
  json["height"] = height;
  json["isMaximized"] = isMaximized;
  return json;
}

bool WindowStateSnapshot::hasValidBounds() const {
  // The minimums alone would let an infinite width through. The position has no lower limit, so
  // negative coordinates are valid.
  return std::isfinite(x) && std::isfinite(y) && std::isfinite(width) && std::isfinite(height) &&
         width >= minimumWidth && height >= minimumHeight;
}

}  // namespace kestrova::app
