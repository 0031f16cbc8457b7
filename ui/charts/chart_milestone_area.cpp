/*
 * Shows a finished badge layout as child widgets, one per leader and one per placement. setLayout
 * makes, reuses or deletes children until both lists match the layout, then hands each its data.
 * The children paint themselves and ask for a repaint only when what they draw has changed. The
 * area owns them as their Qt parent, so its vectors hold plain pointers.
 */
#include "ui/charts/chart_milestone_area.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "ui/text/delayed_tool_tip.h"
#include "ui/text/plain_text.h"
#include "ui/theme/icons.h"

namespace kestrova::ui {
namespace {

constexpr int milestoneToolTipDelayMs = 300;

IconName iconOf(app::ChartEventKind kind) {
  switch (kind) {
    case app::ChartEventKind::retirement: return IconName::beachUmbrella;
    case app::ChartEventKind::socialSecurity: return IconName::bankBuilding;
    case app::ChartEventKind::runOut: return IconName::warning;
  }
  // Reached only by a value outside the cases above.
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
  // The name is set before this return because two events of one kind can differ in name, while
  // the picture depends on the kind alone.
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
  // The pen is centred on the path, so half a pixel of inset keeps its full width inside the
  // widget.
  const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.drawRoundedRect(frame, 8, 8);
  const QRectF iconRect = QRectF(rect()).adjusted(6, 6, -6, -6);
  // At least 1, as a badge shrunk to 12 or less leaves nothing inside the inset.
  const int side = std::max(1, static_cast<int>(std::floor(std::min(iconRect.width(), iconRect.height()))));
  icon(iconOf(kind_), QColor(s.onSurfaceVariant), side)
      .paint(&painter, QRect(static_cast<int>(iconRect.left()), static_cast<int>(iconRect.top()), side, side));
}

ChartMilestoneLeaderLine::ChartMilestoneLeaderLine(const AppTheme& theme, QWidget* parent)
    : QWidget(parent), theme_(theme) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ChartMilestoneLeaderLine::setLine(QPointF start, QPointF end) {
  // The end may lie left of the start, hence normalized; the extra pixel on each side makes room
  // for the pen and gives a vertical line's box some width. From (386, 60) to (390, 72) the box
  // starts at (385, 59) and is 6 by 14, so start_ is (1, 1).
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

// Hides QWidget::setLayout, which takes a QLayout.
void ChartMilestoneArea::setLayout(ChartMilestoneLayout layout) {
  layout_ = std::move(layout);
  setFixedHeight(static_cast<int>(std::ceil(layout_.height)));
  // Deleting a child also detaches it from its parent; dropping from the back keeps index i paired
  // with leader i.
  while (leaders_.size() > layout_.leaders.size()) {
    delete leaders_.back();
    leaders_.pop_back();
  }
  for (size_t i = 0; i < layout_.leaders.size(); ++i) {
    if (i == leaders_.size()) leaders_.push_back(new ChartMilestoneLeaderLine(theme_, this));
    const ChartMilestoneLeader& leader = layout_.leaders[i];
    leaders_[i]->setObjectName(QStringLiteral("milestone-leader-%1").arg(leader.year));
    leaders_[i]->setLine(leader.start, leader.end);
    // A child added to an already visible parent stays hidden until shown.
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

}  // namespace kestrova::ui
