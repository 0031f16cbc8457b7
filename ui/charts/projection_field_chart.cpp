#include "ui/charts/projection_field_chart.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "app/shaping/formatting.h"
#include "ui/charts/chart_legend_swatch.h"
#include "ui/text/delayed_tool_tip.h"
#include "ui/text/plain_label.h"
#include "ui/text/plain_text.h"
#include "ui/theme/icons.h"

namespace kestrova::ui {
namespace {

constexpr int chartHeight = 260;
constexpr int milestoneToolTipDelayMs = 300;

QColor withAlpha(QColor color, double alpha) {
  color.setAlphaF(static_cast<float>(alpha));
  return color;
}

IconName iconOf(app::ChartEventKind kind) {
  switch (kind) {
    case app::ChartEventKind::retirement: return IconName::beachUmbrella;
    case app::ChartEventKind::socialSecurity: return IconName::bankBuilding;
    case app::ChartEventKind::runOut: return IconName::warning;
  }
  return IconName::warning;
}

}  // namespace

ChartMilestoneBadge::ChartMilestoneBadge(const AppTheme& theme, QWidget* parent) : QWidget(parent), theme_(theme) {
  showToolTipAfter(*this, milestoneToolTipDelayMs);
}

void ChartMilestoneBadge::setMarker(const app::ChartEventMarker& marker) {
  const QString name = QString::fromStdString(marker.tooltip());
  setToolTip(plainToolTip(name));
  setAccessibleName(name);
  if (marker.kind == kind_) return;
  kind_ = marker.kind;
  update();
}

void ChartMilestoneBadge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const ColorScheme& s = theme_.scheme;
  painter.setPen(QPen(QColor(s.outlineVariant), 1));
  painter.setBrush(QColor(s.surface));
  const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.drawRoundedRect(frame, 8, 8);
  const QRectF iconRect = QRectF(rect()).adjusted(6, 6, -6, -6);
  const int side = std::max(1, static_cast<int>(std::floor(std::min(iconRect.width(), iconRect.height()))));
  icon(iconOf(kind_), QColor(s.onSurfaceVariant), side)
      .paint(&painter, QRect(static_cast<int>(iconRect.left()), static_cast<int>(iconRect.top()), side, side));
}

ChartMilestoneLeaderLine::ChartMilestoneLeaderLine(const AppTheme& theme, QWidget* parent)
    : QWidget(parent), theme_(theme) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ChartMilestoneLeaderLine::setLine(QPointF start, QPointF end) {
  const QRect box = QRectF(start, end).normalized().toAlignedRect().adjusted(-1, -1, 1, 1);
  if (box == geometry() && start - box.topLeft() == start_ && end - box.topLeft() == end_) return;
  setGeometry(box);
  start_ = start - box.topLeft();
  end_ = end - box.topLeft();
  update();
}

void ChartMilestoneLeaderLine::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(theme_.scheme.outlineVariant), 1));
  painter.drawLine(start_, end_);
}

ChartMilestoneArea::ChartMilestoneArea(const AppTheme& theme, QWidget* parent) : QWidget(parent), theme_(theme) {
  setObjectName(QStringLiteral("milestone-annotation-area"));
}

void ChartMilestoneArea::setLayout(ChartMilestoneLayout layout) {
  layout_ = std::move(layout);
  setFixedHeight(static_cast<int>(std::ceil(layout_.height)));
  while (leaders_.size() > layout_.leaders.size()) {
    delete leaders_.back();
    leaders_.pop_back();
  }
  for (size_t i = 0; i < layout_.leaders.size(); ++i) {
    if (i == leaders_.size()) leaders_.push_back(new ChartMilestoneLeaderLine(theme_, this));
    const ChartMilestoneLeader& leader = layout_.leaders[i];
    leaders_[i]->setObjectName(QStringLiteral("milestone-leader-%1").arg(leader.year));
    leaders_[i]->setLine(leader.start, leader.end);
    leaders_[i]->show();
  }
  while (badges_.size() > layout_.placements.size()) {
    delete badges_.back();
    badges_.pop_back();
  }
  for (size_t i = 0; i < layout_.placements.size(); ++i) {
    if (i == badges_.size()) {
      badges_.push_back(new ChartMilestoneBadge(theme_, this));
      badges_.back()->setObjectName(QStringLiteral("milestone-badge-%1").arg(i));
    }
    const ChartMilestonePlacement& placement = layout_.placements[i];
    badges_[i]->setMarker(placement.marker);
    badges_[i]->setGeometry(placement.rect.toAlignedRect());
    badges_[i]->show();
  }
  // Badges over leaders, as they were made in that order only the first time.
  for (ChartMilestoneBadge* badge : badges_) badge->raise();
}

ProjectionFieldChart::ProjectionFieldChart(const AppTheme& theme, QWidget* parent)
    : QWidget(parent),
      theme_(theme),
      legend_(new QWidget(this)),
      legendText_(nullptr),
      unavailable_(plainLabel(QStringLiteral("AGI is not available for this projection."), this)),
      milestones_(new ChartMilestoneArea(theme, this)),
      chartRow_(new QWidget(this)),
      chart_(new ChartWidget(chartRow_)) {
  setObjectName(QStringLiteral("projection-field-chart"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(legend_);
  layout->addSpacing(4);
  layout->addWidget(unavailable_);
  layout->addWidget(milestones_);
  layout->addWidget(chartRow_);
  auto* row = new QHBoxLayout(chartRow_);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(chart_);
  unavailable_->setAlignment(Qt::AlignCenter);
  unavailable_->setFixedHeight(chartHeight);
  chart_->setFixedHeight(chartHeight);
  legend_->hide();
  unavailable_->hide();
}

QString ProjectionFieldChart::valueText(double value) const {
  return QString::fromStdString(data_.percent ? app::formatPercent(value) : app::formatCurrencyCompact(value * 1000));
}

void ProjectionFieldChart::setInput(const ProjectionFieldChartInput& input) {
  data_ = projectionChartData(input.current, input.baseline, input.mode, input.column, input.lastYear, input.markers);
  member_ = input.member;
  baselineLabel_ = input.baselineLabel;
  const ColorScheme& s = theme_.scheme;

  delete legend_->layout();
  qDeleteAll(legend_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
  if (!data_.baseline.empty()) {
    auto* row = new QHBoxLayout(legend_);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(chartLegendSwatch(theme_.chartPrimaryLine(), false, legend_));
    row->addWidget(plainLabel(QString::fromStdString(input.currentLabel), legend_));
    row->addSpacing(16);
    row->addWidget(chartLegendSwatch(withAlpha(QColor(s.onSurfaceVariant), 0.55), true, legend_));
    row->addWidget(plainLabel(QString::fromStdString(input.baselineLabel), legend_));
    row->addStretch(1);
  }
  legend_->setVisible(!data_.baseline.empty());
  unavailable_->setVisible(data_.agiUnavailable);
  chartRow_->setVisible(!data_.drawsNothing());
  milestones_->setVisible(!data_.drawsNothing() && !data_.events.empty());
  if (data_.drawsNothing()) return;

  ChartContent content;
  if (!data_.baseline.empty()) {
    content.series.push_back(
        {data_.baseline, withAlpha(QColor(s.onSurfaceVariant), 0.55), 1.5, true, true, std::nullopt});
  }
  content.series.push_back(
      {data_.current, theme_.chartPrimaryLine(), 2.5, false, true, withAlpha(theme_.chartPrimaryLine(), 0.08)});
  content.xLabelInterval = chartYearLabelInterval(data_.x.span());
  for (int64_t year : app::chartEventYears(data_.events)) content.verticalLines.push_back(static_cast<double>(year));
  const bool percent = data_.percent;
  content.leftLabel = [percent](double value) {
    return QString::fromStdString(percent ? app::formatPercent(value) : app::formatCurrencyCompactAxis(value * 1000));
  };
  content.bottomLabel = [](double value) { return QString::number(static_cast<int64_t>(value)); };
  content.tooltipLines = [this](size_t index) {
    const QPointF point = data_.current.at(index);
    const auto year = static_cast<int64_t>(point.x());
    QStringList lines = {QString::number(year)};
    if (member_) lines << QStringLiteral("Age %1").arg(member_->ageAtYearEnd(year));
    lines << valueText(point.y());
    if (const auto base = data_.baselineByYear.find(year); base != data_.baselineByYear.end()) {
      lines << QString::fromStdString(baselineLabel_) + QStringLiteral(": ") + valueText(base->second);
      const auto delta =
          app::formatSignedDelta([this](double v) { return valueText(v).toStdString(); }, point.y() - base->second);
      if (delta) lines << QStringLiteral("Δ ") + QString::fromStdString(*delta);
    }
    return lines;
  };
  content.gridColor = QColor(s.outlineVariant);
  content.labelColor = QColor(s.onSurfaceVariant);
  content.tooltipBackground = QColor(s.surface);
  content.tooltipBorder = QColor(s.outlineVariant);
  content.tooltipText = QColor(s.onSurface);
  content.x = data_.x;
  content.y = data_.y;
  chart_->setContent(std::move(content));
  relayoutBadges();
}

void placeMilestoneBadges(const AppTheme& theme, const std::vector<app::ChartEventMarker>& events, ChartRange years,
                          double width, ChartMilestoneArea& badges, QWidget& chartRow, ChartWidget& chart) {
  const auto ordered = app::orderedChartEvents(events);
  const double badge = chartMilestoneBadgeSize(theme.fontScale);
  const ChartMilestoneFrame frame = chartMilestoneFrame(ordered, years.min, years.max, badge, width);
  badges.setLayout(layoutChartMilestoneBadges(
      ordered, [&](int64_t year) { return frame.yearX(year); }, badge, width));
  chartRow.layout()->setContentsMargins(static_cast<int>(std::lround(frame.leftInset)), 0,
                                        static_cast<int>(std::lround(frame.half)), 0);
  ChartContent content = chart.content();
  content.x = {frame.minX, frame.maxX};
  chart.setContent(std::move(content));
}

void ProjectionFieldChart::relayoutBadges() {
  if (data_.drawsNothing() || data_.events.empty()) return;
  placeMilestoneBadges(theme_, data_.events, data_.x, width(), *milestones_, *chartRow_, *chart_);
}

void ProjectionFieldChart::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayoutBadges();
}

}  // namespace kestrova::ui
