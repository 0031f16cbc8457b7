#pragma once

#include <QPointF>
#include <QWidget>
#include <vector>

#include "app/shaping/chart_event_markers.h"
#include "ui/charts/chart_milestone_layout.h"
#include "ui/theme/app_theme.h"

namespace kestrova::ui {

// One event's badge: its kind's icon in a framed square, named for assistive technology by the
// event and its year, which its tooltip shows too.
class ChartMilestoneBadge : public QWidget {
  Q_OBJECT

 public:
  ChartMilestoneBadge(const AppTheme& theme, QWidget* parent = nullptr);

  void setMarker(const app::ChartEventMarker& marker);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  AppTheme theme_;
  app::ChartEventKind kind_ = app::ChartEventKind::retirement;
};

// The thin line from a year's badge group down to the year; the pointer passes through it.
class ChartMilestoneLeaderLine : public QWidget {
  Q_OBJECT

 public:
  ChartMilestoneLeaderLine(const AppTheme& theme, QWidget* parent = nullptr);

  // From `start` to `end` in the badge area.
  void setLine(QPointF start, QPointF end);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  AppTheme theme_;
  QPointF start_;
  QPointF end_;
};

// The badges above a year chart and their leaders down to the years: the leaders first, the
// badges over them, each reused by its place.
class ChartMilestoneArea : public QWidget {
  Q_OBJECT

 public:
  ChartMilestoneArea(const AppTheme& theme, QWidget* parent = nullptr);

  void setLayout(ChartMilestoneLayout layout);
  const ChartMilestoneLayout& badgeLayout() const { return layout_; }

 private:
  AppTheme theme_;
  ChartMilestoneLayout layout_;
  std::vector<ChartMilestoneLeaderLine*> leaders_;
  std::vector<ChartMilestoneBadge*> badges_;
};

}  // namespace kestrova::ui
