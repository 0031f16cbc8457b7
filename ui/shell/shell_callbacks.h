#pragma once

#include <QString>
#include <functional>

#include "ui/pages/plan_workspace_items.h"
#include "ui/pages/shell_destination.h"

namespace kestrova::ui {

// The plan tile's menu entries, in menu order after "Set as default" or "Clear default".
enum class PlanTileAction { solve, duplicate, remove, setDefault };

// What the shell's parts ask for; the shell runs each move through the navigator.
struct ShellCallbacks {
  std::function<void(ShellDestination)> openDestination;
  std::function<void(const QString& planId)> openPlan;
  std::function<void()> createPlan;
  std::function<void()> toggleNavigation;
  std::function<void()> togglePlansList;
  std::function<void(PlanWorkspaceTab)> setWorkspaceTab;
  std::function<void(PlanTileAction, const QString& planId)> planAction;
  // "Retry" of the failed plans list, or of the locked data's panel.
  std::function<void()> retryPlans;
};

}  // namespace kestrova::ui
