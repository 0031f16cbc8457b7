#pragma once

#include <QWidget>

namespace kestrova::ui {

// Makes `widget` one node for assistive technology: its accessible name says all, and the widgets
// laid out in it are not announced on their own. A button stays a button that can be pressed.
// Call it first in the widget's constructor, before anything asks for its accessible interface.
void announceAsOneNode(QWidget& widget);

// Has a button made one node announce itself as selected or not (a chosen chip); the other
// buttons are never marked selected.
void setAnnouncedSelected(QWidget& button, bool selected);

}  // namespace kestrova::ui
