/*
 * Makes labels in plain text format; the overload without a text passes an empty string to the
 * other.
 */
#include "ui/text/plain_label.h"

namespace kestrova::ui {

QLabel* plainLabel(QWidget* parent) {
  return plainLabel(QString(), parent);
}

QLabel* plainLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  return label;
}

}  // namespace kestrova::ui
