/*
 * Turns chart data into positions through free functions that keep no state. A range taken from
 * the values feeds the label interval, which feeds the ticks, and ChartTransform maps values in
 * such ranges onto the plot area. Curve pieces, touch lookup, label thinning and tooltip placement
 * work on whatever coordinates they are handed. Empty lists give empty results or a default range.
 */
#include "ui/charts/chart_geometry.h"

#include <algorithm>
#include <cmath>

namespace kestrova::ui {

QRectF chartPlotArea(QSizeF chartSize) {
  const double width = std::max(0.0, chartSize.width() - chartLeftAxisWidth);
  const double height = std::max(0.0, chartSize.height() - chartBottomAxisHeight);
  return {chartLeftAxisWidth, 0, width, height};
}

ChartRange chartVerticalRange(const std::vector<double>& values) {
  // Each bound moves only for values on its own side of zero, so zero stays inside: {40, 100}
  // gives 0 to 115, and {-20, -4} gives -23 to 1, the upper bound keeping its default.
  ChartRange range{0, 1};
  if (values.empty()) return range;
  const auto [smallest, largest] = std::ranges::minmax(values);
  if (largest > 0) range.max = largest * 1.15;
  if (smallest < 0) range.min = smallest * 1.15;
  return range;
}

double chartYearLabelInterval(double span) {
  if (span <= 2) return 1;
  if (span <= 15) return 2;
  if (span <= 30) return 5;
  return 10;
}

double chartValueLabelInterval(ChartRange range) {
  const double rough = range.span() / 4;
  // The negated comparison also catches NaN, and log10 below needs a positive number.
  if (!(rough > 0) || !std::isfinite(rough)) return 1;
  // For 0 to 230, rough is 57.5 and power 10; the steps 10, 20 and 50 are too small, so the result
  // is 100.
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  for (double step : {1.0, 2.0, 5.0}) {
    if (rough <= step * power) return step * power;
  }
  return 10 * power;
}

namespace {

// Multiples of the interval from the first at or above `range.min` to the last at or below
// `range.max`, computed from their index so that no rounding error piles up.
std::vector<double> multiplesInside(ChartRange range, double interval) {
  std::vector<double> ticks;
  if (!(interval > 0)) return ticks;
  // 2026 to 2041 by 5 gives indices 406 to 408, thus 2030, 2035 and 2040.
  const double first = std::ceil(range.min / interval);
  const double last = std::floor(range.max / interval);
  for (double k = first; k <= last; ++k) ticks.push_back(k * interval);
  return ticks;
}

}  // namespace

std::vector<double> chartValueTicks(ChartRange range, double interval) {
  std::vector<double> ticks = multiplesInside(range, interval);
  std::erase_if(ticks, [&](double tick) { return tick == range.max || (tick == range.min && range.min != 0); });
  return ticks;
}

std::vector<double> chartYearTicks(ChartRange range, double interval) {
  return multiplesInside(range, interval);
}

double ChartTransform::xToPixel(double value) const {
  const double span = x.span();
  return plot.left() + (span == 0 ? 0.5 : (value - x.min) / span) * plot.width();
}

double ChartTransform::yToPixel(double value) const {
  const double span = y.span();
  // Pixel y grows downwards, so the fraction is taken off the bottom edge.
  return plot.bottom() - (span == 0 ? 0.5 : (value - y.min) / span) * plot.height();
}

QPointF ChartTransform::toPixel(QPointF value) const {
  return {xToPixel(value.x()), yToPixel(value.y())};
}

namespace {

// Fritsch–Carlson tangents: the secant average, zero at a local extreme or a flat piece, and
// scaled down where they would push the curve past its neighbours.
std::vector<double> monotoneTangents(const std::vector<QPointF>& points) {
  // Needs at least two points, or n - 1 and n - 2 wrap around; monotoneCurve returns early to
  // ensure it.
  const size_t n = points.size();
  std::vector<double> secants(n - 1);
  for (size_t i = 0; i + 1 < n; ++i) {
    const double dx = points[i + 1].x() - points[i].x();
    secants[i] = dx == 0 ? 0 : (points[i + 1].y() - points[i].y()) / dx;
  }
  std::vector<double> tangents(n);
  tangents[0] = secants[0];
  tangents[n - 1] = secants[n - 2];
  for (size_t i = 1; i + 1 < n; ++i) {
    tangents[i] = secants[i - 1] * secants[i] <= 0 ? 0 : (secants[i - 1] + secants[i]) / 2;
  }
  for (size_t i = 0; i + 1 < n; ++i) {
    if (secants[i] == 0) {
      tangents[i] = 0;
      tangents[i + 1] = 0;
      continue;
    }
    const double alpha = tangents[i] / secants[i];
    const double beta = tangents[i + 1] / secants[i];
    const double length = std::hypot(alpha, beta);
    // While both ratios are at most 3, the control points, a third of the way along, stay within
    // the piece's rise. Shrinking a shared tangent only lowers the previous piece's ratio, so its
    // limit still holds. With secant 1, tangents 1 and 99.5 become about 0.03 and 3.
    if (length > 3) {
      const double scale = 3 / length;
      tangents[i] = scale * alpha * secants[i];
      tangents[i + 1] = scale * beta * secants[i];
    }
  }
  return tangents;
}

}  // namespace

std::vector<CubicSegment> monotoneCurve(const std::vector<QPointF>& points) {
  std::vector<CubicSegment> segments;
  if (points.size() < 2) return segments;
  const std::vector<double> tangents = monotoneTangents(points);
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const QPointF from = points[i];
    const QPointF to = points[i + 1];
    // Controls at a third of the x distance give the curve these end slopes. Points sharing an x
    // make it 0, hence a straight vertical piece.
    const double third = (to.x() - from.x()) / 3;
    segments.push_back({from,
                        {from.x() + third, from.y() + tangents[i] * third},
                        {to.x() - third, to.y() - tangents[i + 1] * third},
                        to});
  }
  return segments;
}

std::optional<size_t> nearestPointIndex(const std::vector<QPointF>& pixelPoints, double pointerX) {
  std::optional<size_t> nearest;
  double nearestDistance = chartTouchDistance;
  for (size_t i = 0; i < pixelPoints.size(); ++i) {
    const double distance = std::abs(pixelPoints[i].x() - pointerX);
    // Testing `!nearest` lets in a point exactly at the touch distance; later only a strictly
    // nearer one wins, so ties keep the lowest index.
    if (distance <= nearestDistance && (!nearest || distance < nearestDistance)) {
      nearest = i;
      nearestDistance = distance;
    }
  }
  return nearest;
}

std::optional<size_t> nearestSortedPointIndex(const std::vector<QPointF>& pixelPoints, double pointerX) {
  // The first point at or beyond the pointer; only it and its left neighbour can be nearest.
  const auto right = std::lower_bound(pixelPoints.begin(), pixelPoints.end(), pointerX,
                                      [](const QPointF& point, double x) { return point.x() < x; });
  std::optional<size_t> nearest;
  double nearestDistance = chartTouchDistance;
  const auto consider = [&](std::vector<QPointF>::const_iterator at) {
    const double distance = std::abs(at->x() - pointerX);
    if (distance <= nearestDistance && (!nearest || distance < nearestDistance)) {
      nearest = static_cast<size_t>(at - pixelPoints.begin());
      nearestDistance = distance;
    }
  };
  if (right != pixelPoints.begin()) {
    // The first of the points that share the left neighbour's x.
    auto left = std::prev(right);
    while (left != pixelPoints.begin() && std::prev(left)->x() == left->x()) --left;
    // Considered before the right neighbour so that a tie goes left, as in nearestPointIndex.
    consider(left);
  }
  if (right != pixelPoints.end()) consider(right);
  return nearest;
}

std::vector<size_t> chartLabelsThatFit(const std::vector<std::pair<double, double>>& extents) {
  std::vector<size_t> kept;
  for (size_t i = 0; i < extents.size(); ++i) {
    const bool last = i + 1 == extents.size();
    while (last && kept.size() > 1 && extents[kept.back()].second > extents[i].first) kept.pop_back();
    // With {0, 50}, {100, 150}, {140, 190} the last label has just removed index 1 and is kept;
    // had it still overlapped the first, it would be left out itself.
    if (kept.empty() || extents[kept.back()].second <= extents[i].first) kept.push_back(i);
  }
  return kept;
}

QRectF chartTooltipBox(QPointF anchor, QSizeF box, QSizeF chart) {
  // std::clamp needs an upper bound not below the lower one, hence the inner max: a box 100 wide
  // in a chart 80 wide gets left 0.
  const double left = std::clamp(anchor.x() - box.width() / 2, 0.0, std::max(0.0, chart.width() - box.width()));
  const double top =
      std::clamp(anchor.y() - chartTooltipGap - box.height(), 0.0, std::max(0.0, chart.height() - box.height()));
  return {QPointF(left, top), box};
}

}  // namespace kestrova::ui
