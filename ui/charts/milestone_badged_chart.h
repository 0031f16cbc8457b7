#pragma once

#include <QWidget>
#include <vector>

#include "app/shaping/chart_event_markers.h"
#include "ui/charts/chart_milestone_area.h"
#include "ui/charts/chart_widget.h"
#include "ui/theme/app_theme.h"

namespace kestrova::ui {

// A year chart under the badges of its events. At every width the chart's row is inset and its
// x range widened so that the badges' years line up with the plot.
class MilestoneBadgedChart : public QWidget {
  Q_OBJECT

 public:
  MilestoneBadgedChart(const AppTheme& theme, int chartHeight, QWidget* parent = nullptr);

  // `content` over the years of its x range, with the badges of `events` above it.
  void setContent(ChartContent content, std::vector<app::ChartEventMarker> events);
  ChartWidget* chart() const { return chart_; }
  ChartMilestoneArea* milestones() const { return milestones_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeBadges();

  AppTheme theme_;
  ChartRange years_;
  std::vector<app::ChartEventMarker> events_;
  ChartMilestoneArea* milestones_;
  // Holds the chart inset so that its plot lines up with the badges' years.
  QWidget* chartRow_;
  ChartWidget* chart_;
};

}  // namespace kestrova::ui
