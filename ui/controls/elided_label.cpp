/*
 * Keeps the whole text in full_ and gives QLabel only what fits, cutting it afresh on each resize
 * and each new text.
 */
#include "ui/controls/elided_label.h"

#include "ui/text/plain_text.h"

namespace kestrova::ui {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  setFullText(text);
}

void ElidedLabel::setFullText(const QString& text) {
  full_ = text;
  setToolTip(plainToolTip(full_));
  setAccessibleName(full_);
  elide();
  updateGeometry();
}

// Measured on the full text: a width taken from the cut text would keep the label from growing
// back.
QSize ElidedLabel::sizeHint() const {
  return {fontMetrics().horizontalAdvance(full_), QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const {
  // Zero width lets a layout squeeze the label below its text.
  return {0, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  elide();
  QLabel::resizeEvent(event);
}

void ElidedLabel::elide() {
  setText(fontMetrics().elidedText(full_, Qt::ElideRight, contentsRect().width()));
}

}  // namespace kestrova::ui
