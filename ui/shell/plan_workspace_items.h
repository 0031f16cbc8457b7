#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "app/state/plan_selection.h"
#include "ui/theme/icons.h"

namespace kestrova::ui {

// The four views of one plan, in the order of the workspace's tabs, as the app's state names them.
using app::PlanWorkspaceTab;
using app::planWorkspaceTabNames;

// One workspace tab: its text, icon, the tab it stands for and the page it opens for a plan id.
struct PlanWorkspaceItem {
  QString label;
  IconName icon;
  PlanWorkspaceTab tab;
  std::function<QWidget*(const QString& planId)> builder;
};

namespace NavigationConfig {
// A new list of the four items: Projection, Income & Expenses, Simulation, Plan Settings.
std::vector<PlanWorkspaceItem> planWorkspaceItems();
}  // namespace NavigationConfig

// "workspace-tab-" and the tab's name.
QString workspaceTabKey(PlanWorkspaceTab tab);

}  // namespace kestrova::ui
