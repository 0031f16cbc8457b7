/*
 * Climbs from a widget through its parents, stopping before the window, and moves the QScrollArea
 * ancestors found on the way.
 */
#include "ui/controls/scroll_into_view.h"

#include <QScrollArea>
#include <QScrollBar>

namespace kestrova::ui {

void scrollIntoView(QWidget& widget) {
  for (QWidget* holder = widget.parentWidget(); holder && !holder->isWindow(); holder = holder->parentWidget()) {
    if (auto* area = qobject_cast<QScrollArea*>(holder)) area->ensureWidgetVisible(&widget);
  }
}

void scrollToTopOfView(QWidget& widget, int margin) {
  for (QWidget* holder = widget.parentWidget(); holder && !holder->isWindow(); holder = holder->parentWidget()) {
    if (auto* area = qobject_cast<QScrollArea*>(holder); area && area->widget()) {
      // Mapping into the scrolled content makes the result independent of the current scroll
      // position; the bar clamps a value outside its range.
      area->verticalScrollBar()->setValue(widget.mapTo(area->widget(), QPoint(0, 0)).y() - margin);
      return;
    }
  }
}

}  // namespace kestrova::ui
