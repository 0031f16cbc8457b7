#pragma once

#include <QLabel>
#include <QWidget>
#include <optional>
#include <string>

#include "engine/state/user_profile.h"
#include "ui/charts/chart_milestone_layout.h"
#include "ui/charts/chart_widget.h"
#include "ui/charts/projection_chart_data.h"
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

// Lays the events' badges out over the years of a chart `width` wide, and narrows the chart's row
// and widens its x range so that the badges' years line up with the plot.
void placeMilestoneBadges(const AppTheme& theme, const std::vector<app::ChartEventMarker>& events, ChartRange years,
                          double width, ChartMilestoneArea& badges, QWidget& chartRow, ChartWidget& chart);

struct ProjectionFieldChartInput {
  ProjectionChartRun current;
  std::optional<ProjectionChartRun> baseline;
  app::MoneyDisplayMode mode = app::MoneyDisplayMode::todayMoney;
  app::ProjectionColumn column = app::ProjectionColumn::netWorth;
  // The member whose age the tooltip shows.
  std::optional<engine::UserProfile> member;
  // The last year the x axis reaches even without a point there.
  std::optional<int64_t> lastYear;
  std::string baselineLabel = "Saved plan";
  std::string currentLabel = "Draft";
  std::vector<app::ChartEventMarker> markers;
};

// One projection column as a line over the run's years, the saved plan's line dashed beside it,
// and the plan's events as badges above.
class ProjectionFieldChart : public QWidget {
  Q_OBJECT

 public:
  ProjectionFieldChart(const AppTheme& theme, QWidget* parent = nullptr);

  void setInput(const ProjectionFieldChartInput& input);
  const ProjectionChartData& data() const { return data_; }
  ChartWidget* chart() const { return chart_; }
  ChartMilestoneArea* milestones() const { return milestones_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void relayoutBadges();
  QString valueText(double value) const;

  AppTheme theme_;
  ProjectionChartData data_;
  std::optional<engine::UserProfile> member_;
  std::string baselineLabel_;
  QWidget* legend_;
  QLabel* legendText_;
  QLabel* unavailable_;
  ChartMilestoneArea* milestones_;
  // Holds the chart inset so that its plot lines up with the badges' years.
  QWidget* chartRow_;
  ChartWidget* chart_;
};

}  // namespace kestrova::ui
