/*
 * Shows the impact bar of the selected plan and replaces it when the selection moves to another
 * plan. A state watcher calls follow(), which also runs once at construction to pick up the
 * current plan. The height limit is remembered here, so a bar created later gets it too. An event
 * filter on the bar notices when it takes room and has the focused field scrolled back into view.
 */
#include "ui/shell/plan_impact_bar_host.h"

#include <QApplication>
#include <QEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "app/state/plans/plan_selection.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {

PlanImpactBarHost::PlanImpactBarHost(app::reactive::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  setObjectName(QStringLiteral("plan-impact-bar-host"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  watcher_ = std::make_unique<app::reactive::StateWatcher>(container_, app::effectiveSelectedPlanIdProvider, this);
  connect(watcher_.get(), &app::reactive::StateWatcher::changed, this, &PlanImpactBarHost::follow);
  follow();
}

void PlanImpactBarHost::follow() {
  const std::optional<std::string> planId = container_.read(app::effectiveSelectedPlanIdProvider);
  if (bar_ && planId == planId_) return;
  planId_ = planId;
  // The old bar lives until the event loop deletes it; once bar_ points to its successor,
  // eventFilter ignores what the old one still receives.
  if (bar_) bar_->deleteLater();
  if (!planId) return;
  bar_ = new PlanImpactBar(container_, *planId);
  bar_->setHeightLimit(heightLimit_);
  bar_->installEventFilter(this);
  layout()->addWidget(bar_);
}

void PlanImpactBarHost::setHeightLimit(int limit) {
  heightLimit_ = limit;
  if (bar_) bar_->setHeightLimit(limit);
}

bool PlanImpactBarHost::eventFilter(QObject* watched, QEvent* event) {
  const bool takesRoom = event->type() == QEvent::Show || event->type() == QEvent::Resize;
  if (watched == bar_ && takesRoom) QTimer::singleShot(0, this, &PlanImpactBarHost::keepFocusInView);
  return QWidget::eventFilter(watched, event);
}

// The band appears (or grows) over the page while the user types: the field being edited is
// scrolled back into view.
void PlanImpactBarHost::keepFocusInView() {
  QWidget* focus = QApplication::focusWidget();
  // Focus in another window or inside the bar itself needs no scrolling.
  if (!focus || focus->window() != window() || isAncestorOf(focus)) return;
  for (QWidget* holder = focus->parentWidget(); holder; holder = holder->parentWidget()) {
    if (auto* area = qobject_cast<QScrollArea*>(holder)) {
      area->ensureWidgetVisible(focus, Spacing::lg, Spacing::lg);
      return;
    }
  }
}

}  // namespace kestrova::ui
