#pragma once

class QApplication;
class QWidget;

namespace kestrova::ui {

// Keeps the mouse wheel from changing a value the user is not editing: over a drop-down, a spin
// box (date fields included) or a slider that does not hold the keyboard focus, the wheel scrolls
// the page that holds the control instead, and it never gives such a control the focus. Installed
// once on the application, it covers every control of every window, however it is built.
void keepWheelForFocusedValues(QApplication& application);

// Whether the wheel would change what `widget` (or the control it is part of) shows.
bool takesWheelAsValueChange(const QWidget& widget);

}  // namespace kestrova::ui
