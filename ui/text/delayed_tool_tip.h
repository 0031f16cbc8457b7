#pragma once

#include <QPoint>
#include <QString>
#include <functional>

class QWidget;

namespace kestrova::ui {

// Shows `target`'s tooltips once the pointer has rested `delayMs` over it, in place of the
// platform's own delay: `textAt` gives the text for the pointer's place in `target` (none
// shows nothing). The tooltip goes when the pointer leaves or moves to another text.
void showToolTipsAfter(QWidget& target, int delayMs, std::function<QString(QPoint)> textAt);

// The same for a widget's own tooltip.
void showToolTipAfter(QWidget& target, int delayMs);

}  // namespace kestrova::ui
