#include "ui/controls/scroll_into_view.h"

#include <QScrollArea>

namespace kestrova::ui {

void scrollIntoView(QWidget& widget) {
  for (QWidget* holder = widget.parentWidget(); holder && !holder->isWindow(); holder = holder->parentWidget()) {
    if (auto* area = qobject_cast<QScrollArea*>(holder)) area->ensureWidgetVisible(&widget);
  }
}

}  // namespace kestrova::ui
