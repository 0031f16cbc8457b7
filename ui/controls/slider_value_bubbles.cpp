/*
 * Shows a slider's value above its handle by watching the slider from outside, through its signals
 * and an event filter. The filter keeps hovering_, and the timer turns it into rested_. Signals,
 * geometry changes and the timer all lead to refresh(), which picks the bubble from rested_ and
 * the slider's pressed state; place() then sizes and positions that bubble, or hides it.
 */
#include "ui/controls/slider_value_bubbles.h"

#include <QEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>

#include "ui/controls/value_bubble.h"
#include "ui/controls/year_range_geometry.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {

SliderValueBubbles::SliderValueBubbles(QSlider* slider, QWidget* host, Options options)
    : QObject(slider), slider_(slider), host_(host), options_(std::move(options)) {
  hover_ = new ValueBubble(host_);
  hover_->setObjectName(options_.hoverKey);
  value_ = new ValueBubble(host_);
  value_->setObjectName(options_.valueKey);
  delay_ = new QTimer(this);
  delay_->setSingleShot(true);
  delay_->setInterval(hoverDelayMs);
  connect(delay_, &QTimer::timeout, this, [this] {
    rested_ = hovering_;
    refresh();
  });
  slider_->setMouseTracking(true);
  slider_->installEventFilter(this);
  connect(slider_, &QSlider::sliderPressed, this, &SliderValueBubbles::refresh);
  connect(slider_, &QSlider::sliderReleased, this, &SliderValueBubbles::refresh);
  connect(slider_, &QSlider::valueChanged, this, &SliderValueBubbles::refresh);
}

QString SliderValueBubbles::hoverText() const {
  return hover_->isVisible() ? hover_->shownText() : QString();
}

QString SliderValueBubbles::valueText() const {
  return value_->isVisible() ? value_->shownText() : QString();
}

bool SliderValueBubbles::eventFilter(QObject* watched, QEvent* event) {
  if (watched == slider_) {
    switch (event->type()) {
      case QEvent::Enter:
      case QEvent::MouseMove:
        // Only the first event after entry starts the timer. Later moves leave it running, so the
        // delay counts from entry and not from the last move.
        if (!hovering_) {
          hovering_ = true;
          delay_->start();
        }
        break;
      case QEvent::Leave:
      case QEvent::Hide:
        hovering_ = false;
        rested_ = false;
        delay_->stop();
        refresh();
        break;
      case QEvent::Move:
      case QEvent::Resize: refresh(); break;
      default: break;
    }
  }
  return QObject::eventFilter(watched, event);
}

void SliderValueBubbles::refresh() {
  const bool dragging = slider_->isSliderDown();
  place(value_, dragging);
  // Both bubbles use the same spot, so a drag hides this one. rested_ survives the drag, which
  // brings the bubble back on release if the pointer has not left.
  place(hover_, rested_ && !dragging);
}

void SliderValueBubbles::place(ValueBubble* bubble, bool shown) {
  if (!shown || !slider_->isVisible()) {
    bubble->hide();
    return;
  }
  // Must come before the move: setShownText() resizes the bubble, and the position below is worked
  // out from its width and height.
  bubble->setShownText(options_.text(slider_->value()));
  QStyleOptionSlider option;
  option.initFrom(slider_);
  option.orientation = slider_->orientation();
  option.minimum = slider_->minimum();
  option.maximum = slider_->maximum();
  option.sliderPosition = slider_->sliderPosition();
  option.sliderValue = slider_->value();
  // Matches the direction in which QSlider paints itself. For a horizontal slider, inverted
  // appearance and right-to-left layout cancel out when both are set. A mismatch would place the
  // bubble at the mirrored position.
  option.upsideDown = slider_->orientation() == Qt::Horizontal
                          ? slider_->invertedAppearance() != (slider_->layoutDirection() == Qt::RightToLeft)
                          : !slider_->invertedAppearance();
  const QRect handle = slider_->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider_);
  const QPoint origin = slider_->mapTo(host_, QPoint(0, 0));
  const double left = yearTooltipLeft(handle.center().x(), bubble->width(), slider_->width());
  bubble->move(origin + QPoint(qRound(left), handle.top() - Spacing::xs - bubble->height()));
  bubble->show();
  bubble->raise();
}

}  // namespace kestrova::ui
