#pragma once

class QMenu;
class QToolButton;

namespace kestrova::ui {

// Gives `button` a menu that opens as soon as it is pressed. When the menu closes, the button
// returns to its resting look: Qt keeps drawing it as under the pointer, because the pointer
// left it while the menu held the mouse.
void setInstantMenu(QToolButton& button, QMenu* menu);

}  // namespace kestrova::ui
