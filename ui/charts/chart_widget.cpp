/*
 * Draws line series with grid, labels, bands and a tooltip, and can slide from one content to the
 * next. setContent stores the target in content_, and drawAt derives drawn_ from it, blended with
 * from_ while the animation runs. Painting of grid, labels and series reads drawn_, whereas hit
 * testing and tooltip text read content_, so they already refer to the target during a transition.
 * Mouse events record the touched point as an index in touched_ or as a value in touchedValue_,
 * depending on whether the content has tooltipAt, and ask for a repaint only when it changes.
 */
#include "ui/charts/chart_widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <algorithm>

namespace kestrova::ui {
namespace {

constexpr double labelGap = 6;
constexpr int labelPixelSize = 11;
constexpr int tooltipPixelSize = 12;
constexpr double tooltipMaxWidth = 120;
constexpr double tooltipPadding = 8;

QColor faded(QColor color, double alpha) {
  color.setAlphaF(static_cast<float>(color.alphaF() * alpha));
  return color;
}

// Points are turned into pixels before the curve is fitted, so its control points are in pixels
// too. An empty series returns early because front() needs an element; a lone point yields a path
// with no segment, which strokes nothing.
QPainterPath linePath(const ChartSeries& series, const ChartTransform& transform) {
  QPainterPath path;
  if (series.points.empty()) return path;
  std::vector<QPointF> pixels;
  for (const QPointF& point : series.points) pixels.push_back(transform.toPixel(point));
  path.moveTo(pixels.front());
  if (series.curved) {
    for (const auto& segment : monotoneCurve(pixels)) path.cubicTo(segment.control1, segment.control2, segment.to);
  } else {
    for (size_t i = 1; i < pixels.size(); ++i) path.lineTo(pixels[i]);
  }
  return path;
}

}  // namespace

ChartWidget::ChartWidget(QWidget* parent) : QWidget(parent), transition_(new QVariantAnimation(this)) {
  // Without tracking, Qt sends move events only while a button is held, and hovering would show no
  // tooltip.
  setMouseTracking(true);
  setMinimumHeight(120);
  // None until a transition is asked for.
  transition_->setDuration(0);
  // The animated value is the progress itself, from 0 to 1; drawAt does the blending for all
  // points and ranges.
  transition_->setStartValue(0.0);
  transition_->setEndValue(1.0);
  connect(transition_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& progress) { drawAt(progress.toDouble()); });
}

void ChartWidget::setTransitionDuration(int milliseconds) {
  transition_->setDuration(std::max(milliseconds, 0));
}

void ChartWidget::setContent(ChartContent content) {
  // Only points that have a counterpart can travel; anything else is drawn at once.
  const bool travels =
      transition_->duration() > 0 && isVisible() && sameShape(drawn_, content) && !samePlace(drawn_, content);
  // The order matters here: content_ and from_ must be in place before start(), since the
  // animation's values lead to drawAt, which reads both. The touched point is dropped because its
  // index may not exist in the new series.
  transition_->stop();
  content_ = std::move(content);
  touched_.reset();
  touchedValue_.reset();
  if (travels) {
    // Starting from drawn_ rather than the previous target lets content that arrives
    // mid-transition continue from where the lines stand, without a jump.
    from_ = drawn_;
    transition_->start();
  }
  drawAt(travels ? 0.0 : 1.0);
}

bool ChartWidget::sameShape(const ChartContent& a, const ChartContent& b) {
  if (a.series.size() != b.series.size()) return false;
  for (size_t i = 0; i < a.series.size(); ++i) {
    if (a.series[i].points.size() != b.series[i].points.size()) return false;
  }
  return true;
}

// Indexes b by a's series count, so sameShape must have held first; setContent ensures this by the
// order of its conditions.
bool ChartWidget::samePlace(const ChartContent& a, const ChartContent& b) {
  if (a.x != b.x || a.y != b.y) return false;
  for (size_t i = 0; i < a.series.size(); ++i) {
    if (a.series[i].points != b.series[i].points) return false;
  }
  return true;
}

// Starts from a full copy of content_, so colours, labels and ticks take their new value at once
// and only points and ranges are blended. At progress 1 the copy stays untouched, which makes the
// final frame exactly the content. Below 1, from_ must have the same shape as content_, as its
// points are read by the same indices.
void ChartWidget::drawAt(double progress) {
  drawn_ = content_;
  if (progress < 1) {
    const auto lerp = [progress](double from, double to) { return from + (to - from) * progress; };
    drawn_.x = {lerp(from_.x.min, content_.x.min), lerp(from_.x.max, content_.x.max)};
    drawn_.y = {lerp(from_.y.min, content_.y.min), lerp(from_.y.max, content_.y.max)};
    for (size_t i = 0; i < drawn_.series.size(); ++i) {
      std::vector<QPointF>& points = drawn_.series[i].points;
      const std::vector<QPointF>& from = from_.series[i].points;
      for (size_t j = 0; j < points.size(); ++j) {
        points[j] = {lerp(from[j].x(), points[j].x()), lerp(from[j].y(), points[j].y())};
      }
    }
  }
  update();
}

ChartTransform ChartWidget::transform() const {
  return {chartPlotArea(QSizeF(size())), content_.x, content_.y};
}

void ChartWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // What the chart stands at now, on its way to the content while a transition runs.
  const ChartContent& shown = drawn_;
  // Built from the drawn ranges, not by transform(), so that the axes move together with the
  // points.
  const ChartTransform transform{chartPlotArea(QSizeF(size())), shown.x, shown.y};
  const QRectF plot = transform.plot;
  QFont labelFont = font();
  labelFont.setPixelSize(labelPixelSize);
  painter.setFont(labelFont);

  const double valueInterval = chartValueLabelInterval(shown.y);
  for (double value : chartValueTicks(shown.y, valueInterval)) {
    const double y = transform.yToPixel(value);
    // Set again for each value because the label below changes the pen.
    painter.setPen(QPen(faded(shown.gridColor, 0.5), 1));
    painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    if (!shown.leftLabel) continue;
    painter.setPen(shown.labelColor);
    painter.drawText(QRectF(0, y - 8, plot.left() - labelGap, 16), Qt::AlignRight | Qt::AlignVCenter,
                     shown.leftLabel(value));
  }
  const std::vector<double> bottomTicks =
      shown.bottomTicks.empty() ? chartYearTicks(shown.x, shown.xLabelInterval) : shown.bottomTicks;
  painter.setPen(QPen(faded(shown.gridColor, 0.25), 1));
  for (double year : bottomTicks) {
    const double x = transform.xToPixel(year);
    painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
  }
  if (shown.bottomLabel) {
    // Each label centred under its tick, kept inside the chart, and left out where it would run
    // into its neighbour.
    const QFontMetricsF metrics(labelFont);
    // Texts and extents grow in step, since the indices from chartLabelsThatFit are used for both.
    std::vector<QString> texts;
    std::vector<std::pair<double, double>> extents;
    for (double year : bottomTicks) {
      texts.push_back(shown.bottomLabel(year));
      // The gap is counted into the width, so labels whose extents merely touch still have space
      // between their texts.
      const double textWidth = metrics.horizontalAdvance(texts.back()) + labelGap;
      // In a widget 400 wide, a label of width 40 at x 390 would start at 370 and is moved to 360.
      // The inner max keeps the upper bound from falling below 0 when a label is wider than the
      // widget, as clamp requires ordered bounds.
      const double left = std::clamp(transform.xToPixel(year) - textWidth / 2, 0.0, std::max(0.0, width() - textWidth));
      extents.emplace_back(left, left + textWidth);
    }
    painter.setPen(shown.labelColor);
    for (size_t i : chartLabelsThatFit(extents)) {
      const QRectF box(extents[i].first, plot.bottom() + 3, extents[i].second - extents[i].first,
                       chartBottomAxisHeight - 3);
      painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop, texts[i]);
    }
  }
  QPen markerPen(shown.gridColor, 1);
  markerPen.setDashPattern({4, 4});
  painter.setPen(markerPen);
  for (double year : shown.verticalLines) {
    const double x = transform.xToPixel(year);
    painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
  }

  painter.save();
  // The clip reaches 3 pixels past the plot, so that a line running along its edge is not cut in
  // half.
  painter.setClipRect(plot.adjusted(-3, -3, 3, 3));
  if (shown.bandColor && shown.series.size() >= 2) {
    QPolygonF band;
    for (const QPointF& point : shown.series[0].points) band << transform.toPixel(point);
    const auto& upper = shown.series[1].points;
    // The upper edge is added backwards so that the outline runs around the band; forwards, its
    // two connecting sides would cross.
    for (auto point = upper.rbegin(); point != upper.rend(); ++point) band << transform.toPixel(*point);
    QPainterPath area;
    area.addPolygon(band);
    area.closeSubpath();
    painter.fillPath(area, *shown.bandColor);
  }
  for (const auto& series : shown.series) {
    const QPainterPath path = linePath(series, transform);
    if (series.areaColor && series.points.size() > 1) {
      QPainterPath area = path;
      // The path ends at the last point, so the outline goes down to the bottom of the range
      // there, back below the first point, and closes.
      const double floor = transform.yToPixel(shown.y.min);
      area.lineTo(transform.xToPixel(series.points.back().x()), floor);
      area.lineTo(transform.xToPixel(series.points.front().x()), floor);
      area.closeSubpath();
      painter.fillPath(area, *series.areaColor);
    }
    // A band's edges bound it and are not drawn (a pen of width 0 would draw a hairline).
    if (series.width <= 0) continue;
    QPen pen(series.color, series.width);
    // Qt measures dashes in pen widths, so dividing gives 6 pixels on and 4 off at any width: a
    // width of 2 gives 3 and 2. The check above keeps the divisor above 0.
    if (series.dashed) pen.setDashPattern({6 / series.width, 4 / series.width});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    // A lone point has no line to stroke, so it gets a dot even when dots is off.
    if (series.points.size() == 1 || series.dots) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(series.color);
      for (const QPointF& point : series.points) painter.drawEllipse(transform.toPixel(point), 3.5, 3.5);
    }
  }
  painter.restore();
  paintTooltip(painter, transform);
}

// When tooltipAt is given it decides alone: with no touched value the result is empty and
// tooltipLines is not consulted.
QStringList ChartWidget::tooltip() const {
  if (content_.tooltipAt) return touchedValue_ ? content_.tooltipAt(touchedValue_->x()) : QStringList();
  if (!touched_ || content_.series.empty() || !content_.tooltipLines) return {};
  return content_.tooltipLines(*touched_);
}

// Runs after the clip is restored, so the box may extend beyond the plot.
void ChartWidget::paintTooltip(QPainter& painter, const ChartTransform& transform) const {
  const QStringList lines = tooltip();
  if (lines.isEmpty()) return;
  QFont font = painter.font();
  font.setPixelSize(tooltipPixelSize);
  font.setWeight(QFont::DemiBold);
  painter.setFont(font);
  const QString text = lines.join('\n');
  const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
  // Measured with the same flags as the drawing below, so both wrap alike; the huge height leaves
  // the number of lines free.
  const QSizeF textSize = QFontMetricsF(font).boundingRect(QRectF(0, 0, tooltipMaxWidth, 1e6), flags, text).size();
  const QSizeF boxSize(std::min(textSize.width(), tooltipMaxWidth) + 2 * tooltipPadding,
                       textSize.height() + 2 * tooltipPadding);
  // Lines exist only if a value is touched or touched_ is set with a series present, so the
  // dereference and back() hold here.
  const QPointF anchor =
      transform.toPixel(touchedValue_ ? *touchedValue_ : content_.series.back().points.at(*touched_));
  const QRectF box = chartTooltipBox(anchor, boxSize, QSizeF(size()));
  painter.setPen(QPen(content_.tooltipBorder, 1));
  painter.setBrush(faded(content_.tooltipBackground, 0.95));
  painter.drawRoundedRect(box, 6, 6);
  painter.setPen(content_.tooltipText);
  painter.drawText(box.adjusted(tooltipPadding, tooltipPadding, -tooltipPadding, -tooltipPadding), flags, text);
}

// Goes from the last series, drawn on top, to the first, and moves on to the next when one has no
// match. The result is in data coordinates, not pixels.
std::optional<QPointF> ChartWidget::pointUnder(double pointerX) const {
  const ChartTransform transform = this->transform();
  for (auto series = content_.series.rbegin(); series != content_.series.rend(); ++series) {
    std::vector<QPointF> pixels;
    pixels.reserve(series->points.size());
    for (const QPointF& point : series->points) pixels.push_back(transform.toPixel(point));
    if (const auto index = nearestSortedPointIndex(pixels, pointerX)) return series->points[*index];
  }
  return std::nullopt;
}

void ChartWidget::mouseMoveEvent(QMouseEvent* event) {
  if (content_.tooltipAt) {
    const std::optional<QPointF> touched = pointUnder(event->position().x());
    if (touched != touchedValue_) {
      touchedValue_ = touched;
      update();
    }
    return;
  }
  std::optional<size_t> touched;
  if (!content_.series.empty()) {
    const ChartTransform transform = this->transform();
    std::vector<QPointF> pixels;
    for (const QPointF& point : content_.series.back().points) pixels.push_back(transform.toPixel(point));
    touched = nearestPointIndex(pixels, event->position().x());
  }
  if (touched != touched_) {
    touched_ = touched;
    update();
  }
}

void ChartWidget::leaveEvent(QEvent*) {
  if (!touched_ && !touchedValue_) return;
  touched_.reset();
  touchedValue_.reset();
  update();
}

}  // namespace kestrova::ui
