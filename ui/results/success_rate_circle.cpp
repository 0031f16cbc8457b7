/*
 * Draws a round button that shows a simulation's success rate as an arc, or its progress, a
 * failure or a prompt to run. setState stores the state, successRateCircleFace turns state and
 * hover into a kind, text lines and an accessible name, and paintEvent draws that face. A click
 * only emits runRequested, and not during a run. Progress updates share a single-shot timer that
 * limits repaints, while other state changes repaint at once.
 */
#include "ui/results/success_rate_circle.h"

#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <utility>

#include "app/shaping/formatting.h"
#include "ui/controls/enter_key_click.h"
#include "ui/text/simulation_verdict.h"
#include "ui/theme/icons.h"

namespace kestrova::ui {

namespace {

// About 30 frames a second.
constexpr std::chrono::milliseconds progressRepaintInterval{33};

constexpr double strokeWidth = 19.8;
constexpr QRgb amber = 0xFFFFA000;

}  // namespace

// Each bound belongs to the better colour: 0.9 is already primary and 0.7 already amber.
QColor successRateArcColor(double rate, const AppTheme& theme) {
  if (rate >= 0.9) return QColor(theme.scheme.primary);
  if (rate >= 0.7) return QColor::fromRgba(amber);
  return QColor(theme.scheme.error);
}

SuccessRateCircleFace successRateCircleFace(const SuccessRateCircleState& state, bool hovered) {
  using Kind = SuccessRateCircleFace::Kind;
  // An older result may still be set during a run or after a failure; treating it as null keeps
  // its rate from being shown then.
  const engine::SimulationResult* result = state.running || state.failed ? nullptr : state.result;
  const std::string accessible = state.running       ? "Simulation running"
                                 : result != nullptr ? "Re-run simulation"
                                                     : "Run simulation";
  if (state.running) {
    const std::string progress =
        state.progress ? std::to_string(state.progress->first) + " of " + std::to_string(state.progress->second)
                       : "Running...";
    return {Kind::running, std::nullopt, {progress}, accessible};
  }
  // Hover matters only when a result is shown; the running, failed and idle faces stay as they
  // are.
  if (result != nullptr && hovered) return {Kind::rerunHint, std::nullopt, {"Re-run simulation"}, accessible};
  if (state.failed) return {Kind::failed, std::nullopt, {"Run failed", "Tap to retry"}, accessible};
  if (result == nullptr) return {Kind::idle, std::nullopt, {"Run simulation"}, accessible};
  const auto& metrics = result->metrics;
  const bool errored = erroredRunCount(*result) > 0;
  // One errored run is enough to withhold the rate, even if the other runs produced a figure.
  if (metrics.totalRuns >= 1 && !std::isnan(metrics.successRate) && !errored) {
    return {Kind::rate,
            metrics.successRate,
            {app::formatSimulationSuccessRate(metrics.successRate), "success rate",
             std::to_string(metrics.totalRuns) + " runs"},
            accessible};
  }
  return {Kind::notAvailable, std::nullopt, {"N/A", "success rate", errored ? "run errored" : "no runs"}, accessible};
}

SuccessRateCircle::SuccessRateCircle(const AppTheme& theme, int size, QWidget* parent)
    : QAbstractButton(parent), theme_(theme) {
  setFixedSize(size, size);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  clickOnEnter(*this);
  connect(this, &QAbstractButton::clicked, this, [this] {
    // The button stays enabled during a run, so clicks still arrive and are dropped here.
    if (!state_.running) emit runRequested();
  });
  setAccessibleName(QString::fromStdString(face().accessibleName));
  progressRepaint_.setSingleShot(true);
  progressRepaint_.setInterval(progressRepaintInterval);
  connect(&progressRepaint_, &QTimer::timeout, this, [this] {
    // Repaints and re-arms only if progress came in during the interval. Otherwise the timer
    // rests, and the next update paints without delay.
    if (!std::exchange(progressPending_, false)) return;
    update();
    progressRepaint_.start();
  });
}

void SuccessRateCircle::setState(const SuccessRateCircleState& state) {
  // Has to be worked out before state_ is overwritten. Results are compared by address, not by
  // content.
  const bool progressOnly =
      state_.running && state.running && state_.failed == state.failed && state_.result == state.result;
  state_ = state;
  setAccessibleName(QString::fromStdString(face().accessibleName));
  // Nothing is lost by returning, as state_ already holds the news. With updates at 0, 10 and 20
  // ms, the first paints at once and the tick at about 33 ms shows the third.
  if (progressOnly && progressRepaint_.isActive()) {
    progressPending_ = true;
    return;
  }
  update();
  if (progressOnly) {
    progressRepaint_.start();
  } else {
    progressRepaint_.stop();
  }
}

void SuccessRateCircle::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const ColorScheme& s = theme_.scheme;
  const double side = std::min(width(), height());
  // The pen is centred on the ring, so half its width lies outside. A side of 200 gives radius
  // 90.1, and 90.1 + 9.9 reaches the edge at 100.
  const double radius = (side - strokeWidth) / 2;
  const QRectF ring(width() / 2.0 - radius, height() / 2.0 - radius, 2 * radius, 2 * radius);
  painter.setPen(QPen(QColor(s.surfaceContainerHighest), strokeWidth));
  painter.drawEllipse(ring);
  const SuccessRateCircleFace face = this->face();
  if (face.shownRate) {
    const double rate = std::clamp(*face.shownRate, 0.0, 1.0);
    QPen arc(successRateArcColor(rate, theme_), strokeWidth, Qt::SolidLine, Qt::RoundCap);
    // The arc starts at the top and its negative span runs clockwise: a rate of 0.25 gives -1440,
    // a quarter turn.
    painter.setPen(arc);
    // Qt counts sixteenths of a degree, counter-clockwise from three o'clock.
    painter.drawArc(ring, 90 * 16, -static_cast<int>(std::lround(rate * 360 * 16)));
  }
  using Kind = SuccessRateCircleFace::Kind;
  // Half of this inset clears the stroke's inner half, and the rest is margin for the text.
  const QRectF inner = ring.adjusted(strokeWidth, strokeWidth, -strokeWidth, -strokeWidth);
  QFont big = font();
  big.setPixelSize(static_cast<int>(34 * theme_.fontScale));
  big.setBold(true);
  QFont small = font();
  small.setPixelSize(static_cast<int>(13 * theme_.fontScale));
  QColor main(s.onSurface);
  QColor muted(s.onSurfaceVariant);
  std::optional<IconName> iconName;
  QColor iconColor(s.primary);
  switch (face.kind) {
    case Kind::running: iconName = IconName::refresh; break;
    case Kind::rerunHint: iconName = IconName::refresh; break;
    case Kind::failed:
      iconName = IconName::error;
      iconColor = QColor(s.error);
      break;
    case Kind::idle: iconName = IconName::play; break;
    case Kind::rate:
    case Kind::notAvailable: break;
  }
  double y = inner.center().y() - 36;
  if (iconName) {
    ui::icon(*iconName, iconColor, 32)
        .paint(&painter, QRect(static_cast<int>(inner.center().x()) - 16, static_cast<int>(y), 32, 32));
    y += 40;
  }
  for (size_t i = 0; i < face.lines.size(); ++i) {
    // Only the faces without an icon open with a large figure. A rate is drawn in the main colour
    // and "N/A" muted; under an icon the first line is small but in the main colour.
    const bool figure = !iconName && i == 0;
    painter.setFont(figure ? big : small);
    painter.setPen(figure && face.kind == Kind::rate ? main : (i == 0 && !figure ? main : muted));
    const double lineHeight = QFontMetricsF(painter.font()).height();
    painter.drawText(QRectF(inner.left(), y, inner.width(), lineHeight), Qt::AlignHCenter | Qt::AlignVCenter,
                     QString::fromStdString(face.lines[i]));
    y += lineHeight + 2;
  }
  if (hasFocus()) {
    // Just inside the ring, which reaches the widget's edge.
    const double gap = strokeWidth / 2 + 3;
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(ring.adjusted(gap, gap, -gap, -gap));
  }
}

// The accessible name needs no refresh here, because it does not depend on hover.
void SuccessRateCircle::enterEvent(QEnterEvent*) {
  hovered_ = true;
  update();
}

void SuccessRateCircle::leaveEvent(QEvent*) {
  hovered_ = false;
  update();
}

}  // namespace kestrova::ui
