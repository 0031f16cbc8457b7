#pragma once

#include <Qt>
#include <vector>

class QObject;
class QWidget;

namespace kestrova::ui {

// Lets the arrow keys of `orientation` (Up and Down, or Left and Right) move the keyboard focus
// between `widgets` in the given order, as in a list or a row of tabs; a hidden or disabled one is
// passed over and the ends do not wrap. Tab still visits each of them. The link lives as long as
// the first widget's parent, or until the returned link is deleted (to link a changed list anew).
QObject* linkWithArrowKeys(const std::vector<QWidget*>& widgets, Qt::Orientation orientation);

}  // namespace kestrova::ui
