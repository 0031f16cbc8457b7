/*
 * Sizes a label to its text and paints it by hand: a shadow, the rounded body over it, then the
 * text. QLabel never receives the text, so setShownText() has to resize the widget itself.
 */
#include "ui/controls/value_bubble.h"

#include <QPainter>

#include "ui/theme/design_scale.h"

namespace kestrova::ui {

ValueBubble::ValueBubble(QWidget* parent) : QLabel(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setProperty("textRole", "small");
  hide();
}

void ValueBubble::setShownText(const QString& text) {
  text_ = text;
  // Applies the style sheet's font first; metrics taken before that could measure a different one.
  ensurePolished();
  const QFontMetrics metrics = fontMetrics();
  resize(metrics.horizontalAdvance(text_) + 2 * Spacing::sm + 2, metrics.height() + Spacing::xs * 2 + 2);
  update();
}

void ValueBubble::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Leaves free the two extra pixels that setShownText() adds each way, so the shadow, shifted by
  // (1, 2), stays inside the widget.
  const QRectF body = QRectF(rect()).adjusted(0, 0, -2, -2);
  QColor shadow = palette().color(QPalette::Shadow);
  shadow.setAlphaF(0.25);
  painter.setPen(Qt::NoPen);
  painter.setBrush(shadow);
  painter.drawRoundedRect(body.translated(1, 2), 6, 6);
  painter.setBrush(palette().color(QPalette::ToolTipBase));
  painter.drawRoundedRect(body, 6, 6);
  painter.setPen(palette().color(QPalette::ToolTipText));
  painter.drawText(body, Qt::AlignCenter, text_);
}

}  // namespace kestrova::ui
