#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>
#include <utility>
#include <vector>

// The geometry of the result charts, apart from any drawing: the plot area, the value ranges
// and ticks, the monotone curve through the points and the point under the pointer.
namespace kestrova::ui {

// Reserved for the left axis labels; badges above a chart line up with its plot through it.
inline constexpr double chartLeftAxisWidth = 72;
inline constexpr double chartBottomAxisHeight = 22;
// How far from the pointer, sideways, a point still counts as touched.
inline constexpr double chartTouchDistance = 10;

struct ChartRange {
  double min = 0;
  double max = 1;

  double span() const { return max - min; }
  bool operator==(const ChartRange&) const = default;
};

// The plot inside a chart of the given size: everything right of the left axis and above the
// bottom axis; empty rather than negative when the chart is smaller than the axes.
QRectF chartPlotArea(QSizeF chartSize);

// The vertical range over the values: 15% of room beyond the largest value above zero and the
// smallest below zero; 0 to 1 without values or when all are 0.
ChartRange chartVerticalRange(const std::vector<double>& values);

// The distance between the year labels for data spanning `span` years.
double chartYearLabelInterval(double span);

// A round step (1, 2 or 5 times a power of ten) that cuts the range into about four parts.
double chartValueLabelInterval(ChartRange range);

// The positions of the left axis labels: multiples of the interval inside the range, without
// the top edge, and with the bottom edge only when it is exactly 0.
std::vector<double> chartValueTicks(ChartRange range, double interval);

// The positions of the year labels: multiples of the interval inside the range.
std::vector<double> chartYearTicks(ChartRange range, double interval);

// Maps chart values to pixels of the plot area and back.
struct ChartTransform {
  QRectF plot;
  ChartRange x;
  ChartRange y;

  QPointF toPixel(QPointF value) const;
  double xToPixel(double value) const;
  double yToPixel(double value) const;
};

// One piece of a curve, drawn as a cubic Bézier from `from` to `to`.
struct CubicSegment {
  QPointF from;
  QPointF control1;
  QPointF control2;
  QPointF to;
};

// The monotone cubic through points sorted by x (Fritsch–Carlson): between two points the curve
// never leaves their vertical span, so it invents no peak or dip the data does not have.
std::vector<CubicSegment> monotoneCurve(const std::vector<QPointF>& points);

// The index of the point nearest to `pointerX` by x, when it is within the touch distance.
std::optional<size_t> nearestPointIndex(const std::vector<QPointF>& pixelPoints, double pointerX);

// The same for points sorted by x, found by binary search; on equal distances the left point.
std::optional<size_t> nearestSortedPointIndex(const std::vector<QPointF>& pixelPoints, double pointerX);

// Which of the axis labels spanning these [left, right] extents (in axis order) to draw so that
// none overlaps another: the first, each that clears the one drawn before it, and the last, which
// takes the place of the labels it would overlap (never of the first).
std::vector<size_t> chartLabelsThatFit(const std::vector<std::pair<double, double>>& extents);

// The tooltip box of a touched point at `anchor`: centred above it, clear of it by the tooltip
// gap, and moved as needed to stay inside the chart both ways.
inline constexpr double chartTooltipGap = 10;
QRectF chartTooltipBox(QPointF anchor, QSizeF box, QSizeF chart);

}  // namespace kestrova::ui
