/*
 * Lays out the section tabs over a spare row and moves one switch widget between the two. Each
 * resize compares the width with what tabs and switch need side by side, and the switch changes
 * place only when the answer changes. Its parent widget is the record of where it is, so no
 * separate flag has to be kept in step.
 */
#include "ui/shell/plan_workspace_header.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "ui/theme/design_scale.h"

namespace kestrova::ui {

PlanWorkspaceHeader::PlanWorkspaceHeader(std::vector<SectionTabItem> items, QWidget* moneyDisplaySwitch,
                                         QWidget* parent)
    : QWidget(parent), switch_(moneyDisplaySwitch), besideTabs_(new QWidget) {
  setObjectName(QStringLiteral("plan-workspace-header"));
  auto* beside = new QHBoxLayout(besideTabs_);
  beside->setContentsMargins(0, 0, 0, 0);
  beside->addWidget(switch_);
  tabs_ = new SectionTabBar(std::move(items), besideTabs_);

  belowTabs_ = new QWidget;
  auto* below = new QHBoxLayout(belowTabs_);
  below->setContentsMargins(Spacing::sm, Spacing::xs, Spacing::lg, Spacing::xs);
  below->addStretch(1);
  belowTabs_->hide();

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, Spacing::xs, 0, 0);
  column->setSpacing(0);
  column->addWidget(tabs_);
  column->addWidget(belowTabs_);
}

void PlanWorkspaceHeader::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeSwitch();
}

int PlanWorkspaceHeader::widthSideBySide() const {
  int tabs = 0;
  // Size hints do not depend on which row holds the switch, so moving it cannot by itself reverse
  // the decision.
  for (const SectionTabButton* tab : tabs_->findChildren<SectionTabButton*>()) tabs += tab->sizeHint().width();
  // The bar's own margins and the gap before the switch.
  return Spacing::sm + tabs + Spacing::sm + switch_->sizeHint().width() + Spacing::lg;
}

void PlanWorkspaceHeader::placeSwitch() {
  const bool beside = width() >= widthSideBySide();
  if (beside == switchBesideTabs()) return;
  QWidget* holder = beside ? besideTabs_ : belowTabs_;
  // Adding it to the holder's layout also reparents it, which is what switchBesideTabs() reads.
  holder->layout()->addWidget(switch_);
  besideTabs_->setVisible(beside);
  belowTabs_->setVisible(!beside);
}

}  // namespace kestrova::ui
