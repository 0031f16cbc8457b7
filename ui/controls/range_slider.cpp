/*
 * Draws a two-thumb slider and turns pointer and key input into proposed pairs of values. Input
 * never writes low_ or high_: the handlers hand a pair to the callbacks, and the thumbs move once
 * the host answers with setValues. xOf and valueAt convert between values and pixels over the same
 * usable track, mirrored for right-to-left. dragged_ lives from press to release, while active_
 * remembers which thumb the keys move.
 */
#include "ui/controls/range_slider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "ui/controls/year_range_geometry.h"

namespace kestrova::ui {
namespace {

constexpr int sliderHeight = 48;
constexpr double trackHeight = 4;
constexpr double thumbRadius = 10;
// Room beside the track for a thumb at either end and its focus ring.
constexpr double sidePadding = 14;
// Stops closer than this are not drawn.
constexpr double minStopSpacing = 8;

}  // namespace

RangeSlider::RangeSlider(Callbacks callbacks, QWidget* parent) : QWidget(parent), callbacks_(std::move(callbacks)) {
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setAttribute(Qt::WA_Hover);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize RangeSlider::sizeHint() const {
  return {240, sliderHeight};
}

QSize RangeSlider::minimumSizeHint() const {
  return {static_cast<int>(4 * sidePadding), sliderHeight};
}

void RangeSlider::setBounds(int64_t minValue, int64_t maxValue) {
  min_ = minValue;
  // A maximum below the minimum is raised to it, so the span is never negative. The thumbs' values
  // are left alone; the host has to keep them within the bounds, which the clamps in step rely on.
  max_ = std::max(minValue, maxValue);
  update();
}

void RangeSlider::setValues(int64_t low, int64_t high) {
  if (low == low_ && high == high_) return;
  low_ = low;
  high_ = high;
  update();
}

std::optional<QRectF> RangeSlider::trackRect() const {
  const double width = this->width() - 2 * sidePadding;
  // The padding takes 14 pixels on each side, so a widget of 28 pixels or less has no track, and
  // then paints nothing and takes no press.
  if (width <= 0) return std::nullopt;
  return QRectF(sidePadding, (height() - trackHeight) / 2, width, trackHeight);
}

double RangeSlider::xOf(double value) const {
  const QRectF usable = usableTrack(trackRect().value_or(QRectF()), roundedEnds);
  const double span = static_cast<double>(max_ - min_);
  // With equal bounds there is nothing to divide by, so both thumbs sit at the start. Otherwise
  // 2030 between 2020 and 2040 gives t = 0.5.
  const double t = span == 0 ? 0 : (value - static_cast<double>(min_)) / span;
  return usable.left() + (isRightToLeft() ? 1 - t : t) * usable.width();
}

double RangeSlider::valueAt(double x) const {
  const QRectF usable = usableTrack(trackRect().value_or(QRectF()), roundedEnds);
  if (usable.width() <= 0) return static_cast<double>(min_);
  // The clamp lets a drag run on past the track's ends and hold at the bound. The result is not
  // rounded: a quarter of the way from 0 to 10 is 2.5.
  double t = std::clamp((x - usable.left()) / usable.width(), 0.0, 1.0);
  if (isRightToLeft()) t = 1 - t;
  return static_cast<double>(min_) + t * static_cast<double>(max_ - min_);
}

QPointF RangeSlider::thumbCentre(Thumb thumb) const {
  return {xOf(static_cast<double>(thumb == Thumb::low ? low_ : high_)), height() / 2.0};
}

std::pair<double, double> RangeSlider::withDragged(double value) const {
  // Callers set dragged_ first, since an empty one would count as the high thumb. With low 3 and
  // high 7, dragging low to 9 gives 7 and 7.
  if (dragged_ == Thumb::low) return {std::min(value, static_cast<double>(high_)), static_cast<double>(high_)};
  return {static_cast<double>(low_), std::max(value, static_cast<double>(low_))};
}

void RangeSlider::paintEvent(QPaintEvent*) {
  const auto track = trackRect();
  if (!track) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPalette& colors = palette();
  const bool enabled = isEnabled();
  const QColor active = colors.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::Highlight);
  const double radius = track->height() / 2;
  painter.setPen(Qt::NoPen);
  painter.setBrush(colors.color(QPalette::Mid));
  painter.drawRoundedRect(*track, radius, radius);
  const double lowX = xOf(static_cast<double>(low_));
  const double highX = xOf(static_cast<double>(high_));
  painter.setBrush(active);
  // Right-to-left puts the low value on the right, hence the min and max. The extra radius lets
  // the bar's round ends reach beyond the two values.
  painter.drawRoundedRect(QRectF(QPointF(std::min(lowX, highX) - radius, track->top()),
                                 QPointF(std::max(lowX, highX) + radius, track->bottom())),
                          radius, radius);
  const int64_t span = max_ - min_;
  // Over 200 usable pixels a span of 20 leaves 10 per stop and all 21 are drawn, while a span of
  // 40 leaves 5 and none are. The limit also bounds the loop below by the width, however large the
  // span.
  const double spacing = span == 0 ? 0 : usableTrack(*track, roundedEnds).width() / static_cast<double>(span);
  if (spacing >= minStopSpacing) {
    for (int64_t value = min_; value <= max_; ++value) {
      const bool inside = value >= low_ && value <= high_;
      painter.setBrush(inside ? colors.color(QPalette::HighlightedText) : colors.color(QPalette::Dark));
      painter.drawEllipse(QPointF(xOf(static_cast<double>(value)), track->center().y()), 1, 1);
    }
  }
  for (const Thumb thumb : {Thumb::low, Thumb::high}) {
    const QPointF centre = thumbCentre(thumb);
    if (hasFocus() && thumb == active_) {
      QColor ring = active;
      ring.setAlphaF(0.25);
      painter.setBrush(ring);
      painter.drawEllipse(centre, thumbRadius + 4, thumbRadius + 4);
    }
    painter.setBrush(active);
    painter.drawEllipse(centre, thumbRadius, thumbRadius);
  }
}

void RangeSlider::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !trackRect()) {
    QWidget::mousePressEvent(event);
    return;
  }
  const double x = event->position().x();
  const double toLow = std::abs(x - thumbCentre(Thumb::low).x());
  const double toHigh = std::abs(x - thumbCentre(Thumb::high).x());
  const bool pastHigh = isRightToLeft() ? x < thumbCentre(Thumb::high).x() : x > thumbCentre(Thumb::high).x();
  // Thumbs at the same place are equally near, so the side of the press decides. With both at x =
  // 100 in left-to-right, a press at 130 takes the high thumb and one at 80 the low; the other
  // choice could not move that way, as withDragged would hold it.
  dragged_ = toLow < toHigh || (toLow == toHigh && !pastHigh) ? Thumb::low : Thumb::high;
  active_ = *dragged_;
  if (callbacks_.onChangeStart) callbacks_.onChangeStart();
  const auto [low, high] = withDragged(valueAt(x));
  if (callbacks_.onChanged) callbacks_.onChanged(low, high);
  update();
}

void RangeSlider::mouseMoveEvent(QMouseEvent* event) {
  if (dragged_) {
    const auto [low, high] = withDragged(valueAt(event->position().x()));
    if (callbacks_.onChanged) callbacks_.onChanged(low, high);
  }
  // Mouse tracking delivers moves without a button too, so hovering is reported both during a drag
  // and outside one.
  if (callbacks_.onHover) callbacks_.onHover(event->position());
}

void RangeSlider::mouseReleaseEvent(QMouseEvent* event) {
  if (!dragged_ || event->button() != Qt::LeftButton) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  // The final pair is worked out before the reset because withDragged reads dragged_. The reset
  // comes before the callback, so a host that asks draggedThumb there finds none.
  const auto [low, high] = withDragged(valueAt(event->position().x()));
  dragged_.reset();
  if (callbacks_.onChangeEnd) callbacks_.onChangeEnd(low, high);
  update();
}

void RangeSlider::leaveEvent(QEvent* event) {
  if (callbacks_.onHoverLeft) callbacks_.onHoverLeft();
  QWidget::leaveEvent(event);
}

void RangeSlider::step(int64_t by) {
  int64_t low = low_;
  int64_t high = high_;
  if (active_ == Thumb::low) {
    // Each thumb stops at the other one, so End on the low thumb goes no further than high_. With
    // bounds 0 to 10 and values 3 and 5, a step of 10 gives low 5. The three callbacks run even if
    // the clamp leaves the values unchanged.
    low = std::clamp(low_ + by, min_, high_);
  } else {
    high = std::clamp(high_ + by, low_, max_);
  }
  if (callbacks_.onChangeStart) callbacks_.onChangeStart();
  if (callbacks_.onChanged) callbacks_.onChanged(static_cast<double>(low), static_cast<double>(high));
  if (callbacks_.onChangeEnd) callbacks_.onChangeEnd(static_cast<double>(low), static_cast<double>(high));
}

void RangeSlider::keyPressEvent(QKeyEvent* event) {
  // Whole division gives 3 for a span of 35 but 0 for a span of 5, so a page is at least 1. Only
  // Left and Right are mirrored for right-to-left; the other keys follow the value.
  const int64_t page = std::max<int64_t>(1, (max_ - min_) / 10);
  const int64_t forward = isRightToLeft() ? -1 : 1;
  const int64_t all = max_ - min_;
  switch (event->key()) {
    case Qt::Key_Left: step(-forward); break;
    case Qt::Key_Right: step(forward); break;
    case Qt::Key_Down: step(-1); break;
    case Qt::Key_Up: step(1); break;
    case Qt::Key_PageDown: step(-page); break;
    case Qt::Key_PageUp: step(page); break;
    case Qt::Key_Home: step(-all); break;
    case Qt::Key_End: step(all); break;
    default: QWidget::keyPressEvent(event); return;
  }
  update();
}

void RangeSlider::focusInEvent(QFocusEvent* event) {
  // Entering from either direction starts at the thumb that lets focusNextPrevChild visit both.
  // Other reasons, such as a click, keep the active thumb.
  if (event->reason() == Qt::TabFocusReason) active_ = Thumb::low;
  if (event->reason() == Qt::BacktabFocusReason) active_ = Thumb::high;
  QWidget::focusInEvent(event);
}

bool RangeSlider::focusNextPrevChild(bool next) {
  // Tab visits both thumbs before it leaves the slider.
  if (next && active_ == Thumb::low) {
    active_ = Thumb::high;
    update();
    return true;
  }
  if (!next && active_ == Thumb::high) {
    active_ = Thumb::low;
    update();
    return true;
  }
  return QWidget::focusNextPrevChild(next);
}

}  // namespace kestrova::ui
