#include "ui/controls/clickable_area.h"

#include <QPainter>

#include "ui/controls/enter_key_click.h"

namespace kestrova::ui {

ClickableArea::ClickableArea(QWidget* parent, int cornerRadius) : QAbstractButton(parent), cornerRadius_(cornerRadius) {
  setFocusPolicy(Qt::TabFocus);
  setCursor(Qt::PointingHandCursor);
  // As tall as what it holds needs, wrapped text included; a button would keep one fixed height.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  clickOnEnter(*this);
}

QRectF ClickableArea::outline() const {
  return QRectF(rect()).adjusted(1, 1, -1, -1);
}

void ClickableArea::paintEvent(QPaintEvent*) {
  if (!hasFocus()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(palette().color(QPalette::Highlight), 2));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(outline(), cornerRadius_, cornerRadius_);
}

}  // namespace kestrova::ui
