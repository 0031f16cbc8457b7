#pragma once

#include <QPointF>
#include <QRectF>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/shaping/chart_event_markers.h"

// Where the milestone badges above a year chart stand and how their leaders reach the years.
namespace kestrova::ui {

struct ChartMilestonePlacement {
  app::ChartEventMarker marker;
  // In the badge area.
  QRectF rect;
};

// From the bottom centre of a year's badge group down to the year's x on the area's bottom edge.
struct ChartMilestoneLeader {
  int64_t year = 0;
  QPointF start;
  QPointF end;
};

struct ChartMilestoneLayout {
  double height = 0;
  std::vector<ChartMilestonePlacement> placements;
  std::vector<ChartMilestoneLeader> leaders;
};

// The badges of `events` (already in chart order) in an area `width` wide: one group per
// year, one stack per kind inside it, stacks standing on one base line. Groups sit centred over
// their year where they can, never overlap and never leave the area; when they do not fit, every
// badge and gap shrinks by the same factor.
ChartMilestoneLayout layoutChartMilestoneBadges(const std::vector<app::ChartEventMarker>& events,
                                                const std::function<double(int64_t)>& yearX, double badgeSize,
                                                double width);

// The badge area over a chart: the x range widened to the events, and the insets that make a
// year's x in the area equal to its x on the plot below.
struct ChartMilestoneFrame {
  double minX = 0;
  double maxX = 0;
  // Kept free on the right of the chart, and on its left beyond the axis labels.
  double half = 0;
  double leftInset = 0;
  double plotWidth = 0;

  double yearX(int64_t year) const;
};

// For events in chart order (at least one), the chart's x range, the badge edge and the area's
// width.
ChartMilestoneFrame chartMilestoneFrame(const std::vector<app::ChartEventMarker>& events, double minX, double maxX,
                                        double badgeSize, double width);

// The badge edge for a text scale: 16-pixel icons in a 6-pixel inset, at least 28.
double chartMilestoneBadgeSize(double textScale);

}  // namespace kestrova::ui
