#pragma once

#include <QColor>
#include <QPointF>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "ui/charts/chart_geometry.h"

class QVariantAnimation;

// The one chart widget of the app: line series over a fixed plot area, straight or curved
// without overshoot, solid or dashed, with an optional tinted area below; grid lines, dashed
// vertical marker lines, axis labels from label builders, and a tooltip for the point of the
// top series nearest the pointer. Unless it is given a transition, it draws the same frame at
// once: there is nothing to wait for under tests.
namespace kestrova::ui {

struct ChartSeries {
  std::vector<QPointF> points;
  QColor color;
  // 0 draws no line.
  double width = 2;
  bool dashed = false;
  bool curved = true;
  // The area between the line and the bottom of the range; none for no area.
  std::optional<QColor> areaColor;
  // A dot at every point, not only at a lone one.
  bool dots = false;
};

struct ChartContent {
  std::vector<ChartSeries> series;
  // Fills the area between the first two series (a band's lower and upper edge).
  std::optional<QColor> bandColor;
  ChartRange x;
  ChartRange y;
  double xLabelInterval = 1;
  // Where the bottom labels and vertical grid lines go; empty for the multiples of the interval.
  std::vector<double> bottomTicks;
  std::vector<double> verticalLines;
  std::function<QString(double)> leftLabel;
  std::function<QString(double)> bottomLabel;
  // The lines of the tooltip of the top (last) series' point at an index; empty for none.
  std::function<QStringList(size_t)> tooltipLines;
  // Given, a touch looks at every series, the top one first, and this gives the tooltip of the
  // touched point's x in place of `tooltipLines`.
  std::function<QStringList(double x)> tooltipAt;
  QColor gridColor;
  QColor labelColor;
  QColor tooltipBackground;
  QColor tooltipBorder;
  QColor tooltipText;
};

class ChartWidget : public QWidget {
  Q_OBJECT

 public:
  explicit ChartWidget(QWidget* parent = nullptr);

  // With a duration above 0, new content whose series have as many points as those shown
  // moves there linearly over that time: each point and both ranges; other changes draw at once.
  void setTransitionDuration(int milliseconds);
  void setContent(ChartContent content);
  const ChartContent& content() const { return content_; }
  // What is drawn now: the content, or a step on the way to it.
  const ChartContent& drawn() const { return drawn_; }
  QVariantAnimation* transition() const { return transition_; }
  ChartTransform transform() const;
  // The index of the top series' point under the pointer, or none.
  std::optional<size_t> touchedPoint() const { return touched_; }
  // With `tooltipAt`: the value of the point under the pointer, or none.
  std::optional<QPointF> touchedValue() const { return touchedValue_; }
  // The lines of the tooltip shown for that point; empty while none shows.
  QStringList tooltip() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  static bool sameShape(const ChartContent& a, const ChartContent& b);
  // Of two contents of the same shape: every point and both ranges alike.
  static bool samePlace(const ChartContent& a, const ChartContent& b);
  void drawAt(double progress);
  void paintTooltip(QPainter& painter, const ChartTransform& transform) const;
  std::optional<QPointF> pointUnder(double pointerX) const;

  ChartContent content_;
  ChartContent drawn_;
  // Where a running transition started.
  ChartContent from_;
  QVariantAnimation* transition_;
  std::optional<size_t> touched_;
  std::optional<QPointF> touchedValue_;
};

}  // namespace kestrova::ui
