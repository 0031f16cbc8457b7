/*
 * Stacks event badges above a chart and keeps both on one horizontal scale. setContent stores the
 * years and events, and placeBadges computes a frame from them that positions the badges, insets
 * the chart row and sets the chart's x range; each resize repeats this for the new width.
 */
#include "ui/charts/milestone_badged_chart.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>

namespace kestrova::ui {

MilestoneBadgedChart::MilestoneBadgedChart(const AppTheme& theme, int chartHeight, QWidget* parent)
    : QWidget(parent),
      theme_(theme),
      milestones_(new ChartMilestoneArea(theme, this)),
      chartRow_(new QWidget(this)),
      chart_(new ChartWidget(chartRow_)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(milestones_);
  layout->addWidget(chartRow_);
  auto* row = new QHBoxLayout(chartRow_);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(chart_);
  chart_->setFixedHeight(chartHeight);
}

void MilestoneBadgedChart::setContent(ChartContent content, std::vector<app::ChartEventMarker> events) {
  // Kept apart because placeBadges replaces the chart's own x range. Starting from the chart's
  // range instead would widen an already widened one at every resize.
  years_ = content.x;
  events_ = std::move(events);
  milestones_->setVisible(!events_.empty());
  chart_->setContent(std::move(content));
  placeBadges();
}

void MilestoneBadgedChart::placeBadges() {
  // Without events the chart keeps the x range it was given.
  if (events_.empty() || isHidden()) return;
  const auto ordered = app::orderedChartEvents(events_);
  const double badge = chartMilestoneBadgeSize(theme_.fontScale);
  const double width = this->width();
  const ChartMilestoneFrame frame = chartMilestoneFrame(ordered, years_.min, years_.max, badge, width);
  // Badges, margins and x range all come from the same frame; changing one alone would shift
  // badges off their years.
  milestones_->setLayout(layoutChartMilestoneBadges(
      ordered, [&](int64_t year) { return frame.yearX(year); }, badge, width));
  chartRow_->layout()->setContentsMargins(static_cast<int>(std::lround(frame.leftInset)), 0,
                                          static_cast<int>(std::lround(frame.half)), 0);
  ChartContent content = chart_->content();
  content.x = {frame.minX, frame.maxX};
  chart_->setContent(std::move(content));
}

void MilestoneBadgedChart::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeBadges();
}

}  // namespace kestrova::ui
