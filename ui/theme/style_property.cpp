/*
 * Changes a dynamic property and repolishes the widget so that style sheet selectors match anew;
 * an equal value skips the work.
 */
#include "ui/theme/style_property.h"

#include <QStyle>
#include <QWidget>

namespace kestrova::ui {

void setStyleProperty(QWidget& widget, const char* name, const QVariant& value) {
  if (widget.property(name) == value) return;
  widget.setProperty(name, value);
  widget.style()->unpolish(&widget);
  widget.style()->polish(&widget);
  widget.update();
}

}  // namespace kestrova::ui
