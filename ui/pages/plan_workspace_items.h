#pragma once

#include <QString>
#include <vector>

#include "app/state/plans/plan_selection.h"
#include "ui/theme/icons.h"

namespace kestrova::ui {

// The four views of one plan, in the order of the workspace's tabs, as the app's state names them.
using app::PlanWorkspaceTab;
using app::planWorkspaceTabNames;

// One workspace tab: its text, icon and the tab it stands for; the route table has its page.
struct PlanWorkspaceItem {
  QString label;
  IconName icon;
  PlanWorkspaceTab tab;
};

namespace NavigationConfig {
// A new list of the four items: Projection, Income & Expenses, Simulation, Plan Settings.
std::vector<PlanWorkspaceItem> planWorkspaceItems();
}  // namespace NavigationConfig

// "workspace-tab-" and the tab's name.
QString workspaceTabKey(PlanWorkspaceTab tab);

}  // namespace kestrova::ui
