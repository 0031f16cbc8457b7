#include "ui/shell/navigation_surface.h"

#include <QApplication>

namespace kestrova::ui {
namespace {
bool animationsEnabled = true;
}  // namespace

void NavigationSurface::setAnimationsEnabled(bool enabled) {
  animationsEnabled = enabled;
}

NavigationSurface::NavigationSurface(QWidget* parent)
    : QWidget(parent), stack_(new QStackedLayout(this)), animation_(this, "surfaceWidth") {
  setObjectName(QStringLiteral("navigation-surface"));
  setProperty("surface", "bar");
  setAttribute(Qt::WA_StyledBackground);
  stack_->setContentsMargins(0, 0, 0, 0);
  animation_.setDuration(durationMs);
  animation_.setEasingCurve(QEasingCurve::InOutCubic);
  setFixedWidth(width_);
}

void NavigationSurface::setContent(QWidget* sidebar, QWidget* rail) {
  // The new content takes the keyboard focus where the old had it: on the entry of the same key.
  const QWidget* focused = QApplication::focusWidget();
  const QString focusedKey = focused && isAncestorOf(focused) ? focused->objectName() : QString();
  while (QLayoutItem* item = stack_->takeAt(0)) {
    if (QWidget* old = item->widget()) {
      // Out of the tree now, deleted later: a button of it may be running the call that replaced it.
      old->hide();
      old->setParent(nullptr);
      old->deleteLater();
    }
    delete item;
  }
  sidebar_ = sidebar;
  rail_ = rail;
  // Wider than the surface while it narrows: the content is clipped, never squeezed.
  sidebar_->setMinimumWidth(expandedWidth);
  stack_->addWidget(sidebar_);
  stack_->addWidget(rail_);
  showFitting();
  if (focusedKey.isEmpty()) return;
  if (auto* same = stack_->currentWidget()->findChild<QWidget*>(focusedKey); same && same->isVisible()) {
    same->setFocus(Qt::OtherFocusReason);
  }
}

void NavigationSurface::setExpanded(bool expanded) {
  if (expanded == expanded_) return;
  expanded_ = expanded;
  const int target = expanded ? expandedWidth : collapsedWidth;
  animation_.stop();
  if (!animationsEnabled) {
    setSurfaceWidth(target);
    return;
  }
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
  if (!sidebar_ || !rail_) return;
  QWidget* shown = showsSidebar() ? sidebar_ : rail_;
  if (stack_->currentWidget() != shown) stack_->setCurrentWidget(shown);
}

}  // namespace kestrova::ui
