#pragma once

#include <QLabel>
#include <QString>

namespace kestrova::ui {

// A label that shows its text as written. Every label of the screens is made here: left to
// itself a QLabel reads a text that looks like markup as markup, and a name or a document may
// hold "<img src=…>".
QLabel* plainLabel(QWidget* parent = nullptr);
QLabel* plainLabel(const QString& text, QWidget* parent = nullptr);

}  // namespace kestrova::ui
