#pragma once

#include <vector>

class QWidget;

namespace kestrova::ui {

// The controls under `root` that Tab stops at, in reading order: the order of the layouts,
// depth first, a scroll area's content where the scroll area stands, and widgets placed by hand
// after their parent's laid-out ones. Hidden and disabled controls are left out. Parts built at
// different times sit in Qt's focus chain in the order they were made, which is not the order
// on the screen.
std::vector<QWidget*> tabStopsInReadingOrder(QWidget* root);

// Moves the keyboard focus from the focused tab stop under `root` to the next (or previous) one
// in reading order, round from the last to the first, and scrolls it into view. False when the
// focus is on none of them, to leave the move to Qt.
bool moveFocusInReadingOrder(QWidget* root, bool next);

}  // namespace kestrova::ui
