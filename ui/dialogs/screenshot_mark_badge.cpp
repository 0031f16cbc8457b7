/*
 * Paints a mark's number in a filled circle of fixed size and lets the mouse through to whatever
 * lies beneath.
 */
#include "ui/dialogs/screenshot_mark_badge.h"

#include <QPainter>

namespace kestrova::ui {

ScreenshotMarkBadge::ScreenshotMarkBadge(int number, QWidget* parent) : QWidget(parent), number_(number) {
  setFixedSize(diameter, diameter);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ScreenshotMarkBadge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double border = 2;
  painter.setPen(QPen(Qt::white, border));
  painter.setBrush(screenshotMarkColor);
  // The pen straddles the outline, so insetting by half its width keeps the edge inside: 20 pixels
  // across in a badge of 22.
  painter.drawEllipse(QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2));
  QFont font = this->font();
  font.setPixelSize(11);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(rect(), Qt::AlignCenter, QString::number(number_));
}

}  // namespace kestrova::ui
