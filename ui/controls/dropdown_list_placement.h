#pragma once

#include <QRect>
#include <optional>

class QComboBox;

// Where a drop-down's open list stands: inside the window of its field, at most as tall as its
// host allows, under the field when it fits there, else above it, else on the roomier side and
// cut to that room; the list scrolls within.
namespace kestrova::ui {

// All rectangles in the same (global) coordinates.
QRect dropdownListGeometry(QRect list, QRect field, QRect window, std::optional<int> maxHeight);

// Moves the open list of `box` there.
void fitOpenDropdownList(QComboBox& box, std::optional<int> maxHeight);

}  // namespace kestrova::ui
