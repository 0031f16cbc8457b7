/*
 * Checks when a chart moves to new content and when it jumps. The tests compare content(), the
 * target, with drawn(), the current step, and set the animation's time by hand to look at an exact
 * midpoint.
 */
#include "ui/charts/chart_widget.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QVariantAnimation>

namespace kestrova::ui {
namespace {

// A single line from the origin to (10, lastY), with y running from 0 to top; the fixed point
// count makes any two results eligible for a transition.
ChartContent lineTo(double lastY, double top) {
  ChartContent content;
  content.series.push_back({.points = {{0, 0}, {10, lastY}}, .color = Qt::blue});
  content.x = {0, 10};
  content.y = {0, top};
  return content;
}

// Given a transition, new points of the same series travel there linearly, both ranges with
// them; a series with another number of points is drawn at once, as is anything while hidden.
TEST(ChartWidgetTest, ATransitionMovesThePointsAndRangesLinearlyToTheNewContent) {
  ChartWidget chart;
  chart.resize(400, 260);
  chart.setTransitionDuration(150);
  chart.setContent(lineTo(100, 115));
  EXPECT_EQ(chart.drawn().series[0].points[1], QPointF(10, 100));

  // A transition needs a visible widget, so the chart is shown before the second content.
  chart.show();
  chart.setContent(lineTo(200, 230));
  QVariantAnimation* transition = chart.transition();
  EXPECT_EQ(transition->duration(), 150);
  EXPECT_EQ(transition->easingCurve().type(), QEasingCurve::Linear);
  EXPECT_EQ(chart.content().series[0].points[1], QPointF(10, 200));
  EXPECT_EQ(chart.drawn().series[0].points[1], QPointF(10, 100));
  // Halfway: 100 + (200 - 100) / 2 and 115 + (230 - 115) / 2.
  transition->setCurrentTime(75);
  EXPECT_EQ(chart.drawn().series[0].points[1], QPointF(10, 150));
  EXPECT_DOUBLE_EQ(chart.drawn().y.max, 172.5);
  // From here the animation runs in real time; the last step copies the content, so exact
  // comparison works.
  ASSERT_TRUE(QTest::qWaitFor([&] { return transition->state() == QAbstractAnimation::Stopped; }, 2000));
  EXPECT_EQ(chart.drawn().series[0].points[1], QPointF(10, 200));
  EXPECT_EQ(chart.drawn().y, (ChartRange{0, 230}));

  // Three points against two: no counterpart for the third, so points and ranges jump.
  ChartContent longer = lineTo(50, 115);
  longer.series[0].points.push_back({12, 60});
  chart.setContent(longer);
  EXPECT_EQ(transition->state(), QAbstractAnimation::Stopped);
  EXPECT_EQ(chart.drawn().series[0].points.size(), 3u);
  EXPECT_EQ(chart.drawn().y, (ChartRange{0, 115}));
}

TEST(ChartWidgetTest, WithoutATransitionNewContentIsDrawnAtOnce) {
  ChartWidget chart;
  chart.resize(400, 260);
  chart.show();
  chart.setContent(lineTo(100, 115));
  // Same shape and visible, so only the zero duration prevents a transition.
  chart.setContent(lineTo(200, 230));
  EXPECT_EQ(chart.transition()->state(), QAbstractAnimation::Stopped);
  EXPECT_EQ(chart.drawn().series[0].points[1], QPointF(10, 200));
}

}  // namespace
}  // namespace kestrova::ui
