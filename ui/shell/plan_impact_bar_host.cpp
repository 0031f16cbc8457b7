#include "ui/shell/plan_impact_bar_host.h"

#include <QVBoxLayout>

#include "app/state/plans/plan_selection.h"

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
  if (bar_) bar_->deleteLater();
  if (!planId) return;
  bar_ = new PlanImpactBar(container_, *planId);
  layout()->addWidget(bar_);
}

}  // namespace kestrova::ui
