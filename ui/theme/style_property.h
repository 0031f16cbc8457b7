#pragma once

#include <QVariant>

class QWidget;

namespace kestrova::ui {

// Sets a dynamic property that the application's style sheet styles (textRole, tone, weight…)
// and restyles the widget at once: the style reads properties only when it polishes a widget.
void setStyleProperty(QWidget& widget, const char* name, const QVariant& value);

}  // namespace kestrova::ui
