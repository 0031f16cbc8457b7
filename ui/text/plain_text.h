#pragma once

#include <QString>

namespace kestrova::ui {

// A tooltip that shows `text` as written: Qt reads a tooltip that looks like markup as markup.
QString plainToolTip(const QString& text);

// `text` for a button, menu entry or tab, where a single "&" would mark a keyboard shortcut.
QString withLiteralAmpersands(QString text);

}  // namespace kestrova::ui
