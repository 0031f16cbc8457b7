#include "ui/charts/chart_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace kestrova::ui {
namespace {

TEST(ChartGeometryTest, PlotAreaLeavesRoomForBothAxes) {
  EXPECT_EQ(chartPlotArea(QSizeF(500, 260)), QRectF(72, 0, 428, 238));
  EXPECT_EQ(chartPlotArea(QSizeF(50, 10)), QRectF(72, 0, 0, 0));
}

TEST(ChartGeometryTest, VerticalRangeLeavesRoomBeyondTheExtremes) {
  struct Case {
    std::vector<double> values;
    ChartRange expected;
  };
  const std::vector<Case> cases = {
      {{-50, 10, 200}, {-57.5, 230}}, {{0, 0, 0}, {0, 1}}, {{}, {0, 1}}, {{40, 100}, {0, 115}}, {{-20, -4}, {-23, 1}},
  };
  for (const auto& c : cases) {
    const ChartRange range = chartVerticalRange(c.values);
    EXPECT_DOUBLE_EQ(range.min, c.expected.min);
    EXPECT_DOUBLE_EQ(range.max, c.expected.max);
  }
}

TEST(ChartGeometryTest, YearLabelsThinOutAsTheSpanGrows) {
  const std::vector<std::pair<double, double>> spanToInterval = {{0, 1},  {2, 1},  {2.5, 2}, {15, 2},
                                                                 {16, 5}, {30, 5}, {31, 10}, {60, 10}};
  for (const auto& [span, interval] : spanToInterval) {
    EXPECT_EQ(chartYearLabelInterval(span), interval) << span;
  }
  EXPECT_EQ(chartYearTicks({2026, 2041}, 5), (std::vector<double>{2030, 2035, 2040}));
}

TEST(ChartGeometryTest, ValueTicksSkipTheTopEdgeAndKeepABottomOfZeroOnly) {
  const ChartRange fromZero{0, 230};
  EXPECT_EQ(chartValueLabelInterval(fromZero), 100);
  EXPECT_EQ(chartValueTicks(fromZero, 100), (std::vector<double>{0, 100, 200}));
  EXPECT_EQ(chartValueTicks({0, 200}, 100), (std::vector<double>{0, 100}));
  EXPECT_EQ(chartValueTicks({-100, 230}, 100), (std::vector<double>{0, 100, 200}));
  EXPECT_EQ(chartValueLabelInterval({-57.5, 230}), 100);
  EXPECT_DOUBLE_EQ(chartValueLabelInterval({0, 0.23}), 0.1);
}

TEST(ChartGeometryTest, TransformMapsTheRangeCornersToThePlotCorners) {
  const ChartTransform transform{QRectF(72, 0, 428, 238), {2026, 2036}, {-50, 150}};
  EXPECT_EQ(transform.toPixel({2026, -50}), QPointF(72, 238));
  EXPECT_EQ(transform.toPixel({2036, 150}), QPointF(500, 0));
  EXPECT_DOUBLE_EQ(transform.yToPixel(0), 238 - 238.0 / 4);
}

// Every piece of the curve stays inside the vertical span of its two points: its control
// points do, and a cubic Bézier lies inside the hull of its control points.
void expectNoOvershoot(const std::vector<QPointF>& points) {
  const auto segments = monotoneCurve(points);
  ASSERT_EQ(segments.size(), points.size() - 1);
  for (size_t i = 0; i < segments.size(); ++i) {
    const auto& s = segments[i];
    EXPECT_EQ(s.from, points[i]);
    EXPECT_EQ(s.to, points[i + 1]);
    const double low = std::min(s.from.y(), s.to.y());
    const double high = std::max(s.from.y(), s.to.y());
    for (const QPointF& control : {s.control1, s.control2}) {
      EXPECT_GE(control.y(), low - 1e-9) << "segment " << i;
      EXPECT_LE(control.y(), high + 1e-9) << "segment " << i;
    }
  }
}

TEST(ChartGeometryTest, MonotoneCurveNeverOvershootsItsPoints) {
  // A plateau after a steep rise: a plain spline bulges above 100 here.
  expectNoOvershoot({{0, 0}, {1, 100}, {2, 100}, {3, 100}, {4, 0}});
  // A step that a Catmull-Rom curve overshoots on both sides.
  expectNoOvershoot({{0, 0}, {1, 0}, {2, 1000}, {3, 1000}});
  // A steep rise next to a gentle one, where unscaled tangents pass the neighbour.
  expectNoOvershoot({{0, 0}, {1, 1}, {2, 2}, {3, 200}, {4, 201}});
  EXPECT_TRUE(monotoneCurve({{0, 5}}).empty());
}

TEST(ChartGeometryTest, MonotoneCurveIsFlatAtALocalPeak) {
  const auto segments = monotoneCurve({{0, 0}, {3, 90}, {6, 30}});
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_EQ(segments[0].control2, QPointF(2, 90));
  EXPECT_EQ(segments[1].control1, QPointF(4, 90));
}

TEST(ChartGeometryTest, TouchPicksTheNearestPointWithinTenPixels) {
  const std::vector<QPointF> points = {{100, 5}, {130, 5}, {160, 5}};
  EXPECT_EQ(nearestPointIndex(points, 108), 0u);
  EXPECT_EQ(nearestPointIndex(points, 120), 1u);
  EXPECT_EQ(nearestPointIndex(points, 170), 2u);
  EXPECT_EQ(nearestPointIndex(points, 170.5), std::nullopt);
  EXPECT_EQ(nearestPointIndex(points, 145), std::nullopt);
  EXPECT_EQ(nearestPointIndex({}, 0), std::nullopt);
}

// The binary search must agree with the scan everywhere, ties and the ends included.
TEST(ChartGeometryTest, SortedTouchAgreesWithTheScan) {
  const std::vector<QPointF> points = {{100, 5}, {110, 1}, {110, 9}, {130, 5}, {150, 5}, {400, 2}};
  for (double x = 80; x <= 420; x += 0.5) {
    EXPECT_EQ(nearestSortedPointIndex(points, x), nearestPointIndex(points, x)) << x;
  }
  EXPECT_EQ(nearestSortedPointIndex({}, 0), std::nullopt);
}

TEST(ChartGeometryTest, AxisLabelsThatWouldOverlapAreLeftOutButNeverTheEnds) {
  using Extents = std::vector<std::pair<double, double>>;
  EXPECT_EQ(chartLabelsThatFit({}), std::vector<size_t>{});
  EXPECT_EQ(chartLabelsThatFit(Extents{{0, 50}}), std::vector<size_t>{0});
  // Touching edges are no overlap.
  EXPECT_EQ(chartLabelsThatFit(Extents{{0, 50}, {50, 100}, {100, 150}}), (std::vector<size_t>{0, 1, 2}));
  // The second runs into the first; the fourth clears the first.
  EXPECT_EQ(chartLabelsThatFit(Extents{{0, 50}, {40, 90}, {60, 110}, {200, 250}}), (std::vector<size_t>{0, 2, 3}));
  // The last overlaps the one before it, which gives way.
  EXPECT_EQ(chartLabelsThatFit(Extents{{0, 50}, {100, 150}, {140, 190}}), (std::vector<size_t>{0, 2}));
  // Even over the first, the first stays.
  EXPECT_EQ(chartLabelsThatFit(Extents{{0, 50}, {30, 80}}), (std::vector<size_t>{0}));
}

TEST(ChartGeometryTest, TheTooltipStandsAboveItsPointAndInsideTheChart) {
  struct Case {
    const char* what;
    QPointF anchor;
    QPointF topLeft;
  };
  const QSizeF box(100, 60);
  const QSizeF chart(600, 260);
  const Case cases[] = {
      {"centred above", {300, 200}, {250, 130}},
      {"held at the left edge", {20, 200}, {0, 130}},
      {"held at the right edge", {590, 200}, {500, 130}},
      {"held at the top edge", {300, 40}, {250, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(chartTooltipBox(c.anchor, box, chart), QRectF(c.topLeft, box));
  }
  // A chart narrower than the box: from its left edge.
  EXPECT_EQ(chartTooltipBox({40, 200}, box, {80, 260}).left(), 0);
}

}  // namespace
}  // namespace kestrova::ui
