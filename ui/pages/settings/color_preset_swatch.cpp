/*
 * Draws a colour preset as a button of its own look: QAbstractButton supplies clicks, keyboard use
 * and focus, and paintEvent supplies the circle, check mark and label. A click only emits the
 * signal, and the selection changes when the owner calls setSelected. The size hint and the
 * painting use the same measures, so they must change together.
 */
#include "ui/pages/settings/color_preset_swatch.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionFocusRect>

#include "ui/theme/design_scale.h"

namespace kestrova::ui {
namespace {

constexpr int circleSize = 48;
constexpr int cellWidth = 72;

}  // namespace

// The preset is kept as a reference, so it has to outlive the swatch.
ColorPresetSwatch::ColorPresetSwatch(const AppColorPreset& preset, QWidget* parent)
    : QAbstractButton(parent), preset_(preset) {
  setObjectName(QStringLiteral("settings-color-preset-") + QString::fromLatin1(preset.id));
  setText(QString::fromLatin1(preset.label));
  setAccessibleName(text());
  setCheckable(false);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
}

void ColorPresetSwatch::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  setAccessibleDescription(selected ? QStringLiteral("Selected") : QString());
  update();
}

QSize ColorPresetSwatch::sizeHint() const {
  // A short label keeps the cell 72 wide; a longer one widens it, so that the text is not cut off.
  return {std::max(cellWidth, fontMetrics().horizontalAdvance(text()) + Spacing::sm),
          circleSize + Spacing::sm + fontMetrics().height() + Spacing::xs};
}

void ColorPresetSwatch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPalette& colors = palette();
  const qreal border = selected_ ? 3 : 1;
  // In a cell 72 wide the circle starts at (72 - 48) / 2 = 12 from the left, at the very top.
  const QRectF circle(QPointF((width() - circleSize) / 2.0, 0), QSizeF(circleSize, circleSize));
  painter.setPen(QPen(selected_ ? colors.color(QPalette::Highlight) : colors.color(QPalette::Mid), border));
  painter.setBrush(QColor::fromRgba(preset_.seedColor));
  // A pen draws half its width on either side of the outline. Moving the outline in by half the
  // border, 1.5 for the selected width of 3, keeps the ring inside the 48 circle and away from the
  // widget's top edge.
  painter.drawEllipse(circle.adjusted(border / 2, border / 2, -border / 2, -border / 2));
  if (selected_) {
    QPainterPath check;
    const QPointF c = circle.center();
    check.moveTo(c + QPointF(-9, 0));
    check.lineTo(c + QPointF(-3, 6));
    check.lineTo(c + QPointF(9, -6));
    painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(check);
  }
  // Only the label takes the disabled colour explicitly; the circle keeps the preset's colour.
  painter.setPen(colors.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  const QRect label(0, circleSize + Spacing::sm, width(), fontMetrics().height());
  painter.drawText(label, Qt::AlignHCenter | Qt::AlignTop, text());
  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = rect().adjusted(1, 1, -1, -1);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
  }
}

}  // namespace kestrova::ui
