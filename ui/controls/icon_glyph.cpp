/*
 * Draws one icon inside a label. The setters store the name or role and ask for a repaint only
 * when it differs, and painting then takes the ink from the palette as it is at that moment.
 */
#include "ui/controls/icon_glyph.h"

#include <QPainter>
#include <QStyle>

namespace kestrova::ui {

IconGlyph::IconGlyph(IconName name, int size, QWidget* parent) : QLabel(parent), name_(name), size_(size) {
  // Nothing to read out: the text beside it says what it means.
  setTextFormat(Qt::PlainText);
}

void IconGlyph::setIconName(IconName name) {
  if (name == name_) return;
  name_ = name;
  update();
}

void IconGlyph::setColorRole(QPalette::ColorRole role) {
  if (role == role_) return;
  role_ = role;
  update();
}

// size_ is the icon alone: 20 with margins of 4 all round asks for 28 by 28.
QSize IconGlyph::sizeHint() const {
  const QMargins margins = contentsMargins();
  return {size_ + margins.left() + margins.right(), size_ + margins.top() + margins.bottom()};
}

QSize IconGlyph::minimumSizeHint() const {
  return sizeHint();
}

void IconGlyph::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // In a right-to-left layout a left-aligned icon sits on the right.
  const QRect area = QStyle::alignedRect(layoutDirection(), alignment(), QSize(size_, size_), contentsRect());
  const QColor ink = palette().color(role_ == QPalette::NoRole ? foregroundRole() : role_);
  icon(name_, ink, size_).paint(&painter, area);
}

}  // namespace kestrova::ui
