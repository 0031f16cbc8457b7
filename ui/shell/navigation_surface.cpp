/*
 * Holds the sidebar and the rail in one stack and changes its own fixed width between the expanded
 * and the collapsed size. Each width set through setSurfaceWidth() also picks which of the two is
 * shown.
 */
#include "ui/shell/navigation_surface.h"

namespace kestrova::ui {
namespace {
// Shared by all surfaces; setExpanded() reads it at each change, so a running animation is not
// affected.
bool animationsEnabled = true;
}  // namespace

void NavigationSurface::setAnimationsEnabled(bool enabled) {
  animationsEnabled = enabled;
}

NavigationSurface::NavigationSurface(QWidget* sidebar, QWidget* rail, QWidget* parent)
    : QWidget(parent),
      stack_(new QStackedLayout(this)),
      sidebar_(sidebar),
      rail_(rail),
      animation_(this, "surfaceWidth") {
  setObjectName(QStringLiteral("navigation-surface"));
  setProperty("surface", "bar");
  setAttribute(Qt::WA_StyledBackground);
  stack_->setContentsMargins(0, 0, 0, 0);
  animation_.setDuration(durationMs);
  animation_.setEasingCurve(QEasingCurve::InOutCubic);
  setFixedWidth(width_);
  // Wider than the surface while it narrows: the content is clipped, never squeezed.
  sidebar_->setMinimumWidth(expandedWidth);
  stack_->addWidget(sidebar_);
  stack_->addWidget(rail_);
  showFitting();
}

void NavigationSurface::setExpanded(bool expanded) {
  if (expanded == expanded_) return;
  expanded_ = expanded;
  const int target = expanded ? expandedWidth : collapsedWidth;
  // Stopped even when the width is set directly, or a running animation would go on to overwrite
  // it.
  animation_.stop();
  if (!animationsEnabled) {
    setSurfaceWidth(target);
    return;
  }
  // Starts from the present width, so a reversal halfway continues from there without a jump.
  animation_.setStartValue(width_);
  animation_.setEndValue(target);
  animation_.start();
}

void NavigationSurface::setSurfaceWidth(int width) {
  width_ = width;
  setFixedWidth(width);
  showFitting();
}

void NavigationSurface::showFitting() {
  QWidget* shown = showsSidebar() ? sidebar_ : rail_;
  if (stack_->currentWidget() != shown) stack_->setCurrentWidget(shown);
}

}  // namespace kestrova::ui
