/*
 * Supplies the text, icon and key of the workspace tabs.
 */
#include "ui/pages/plan_workspace_items.h"

#include "ui/text/texts.h"

namespace kestrova::ui {

std::vector<PlanWorkspaceItem> NavigationConfig::planWorkspaceItems() {
  // The order matters: tests expect item i to stand for the tab with enum value i.
  return {
      {QString::fromUtf8(Texts::projection), IconName::lineChart, PlanWorkspaceTab::projection},
      {QString::fromUtf8(Texts::incomeAndExpenses), IconName::swapVertical, PlanWorkspaceTab::cashFlow},
      {QString::fromUtf8(Texts::simulation), IconName::analyticsBars, PlanWorkspaceTab::simulation},
      {QString::fromUtf8(Texts::planSettings), IconName::tune, PlanWorkspaceTab::assumptions},
  };
}

QString workspaceTabKey(PlanWorkspaceTab tab) {
  // Built from the enum name, not the label: "Plan Settings" has the key
  // "workspace-tab-assumptions".
  return QStringLiteral("workspace-tab-") +
         QString::fromUtf8(planWorkspaceTabNames.name(tab).data(), planWorkspaceTabNames.name(tab).size());
}

}  // namespace kestrova::ui
