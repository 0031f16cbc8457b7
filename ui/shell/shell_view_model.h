#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "ui/pages/plan_workspace_items.h"
#include "ui/pages/shell_destination.h"

namespace kestrova::ui {

// One plan as the navigation lists it.
struct ShellPlanEntry {
  QString id;
  QString name;
  QString dateRange;

  bool operator==(const ShellPlanEntry&) const = default;
};

// What the shell shows, read from the app's state on every change.
struct ShellViewModel {
  enum class PlansState { loading, failed, loaded };

  QString appTitle = QStringLiteral("Kestrova");
  ShellDestination destination = ShellDestination::dashboard;
  bool navigationExpanded = true;
  PlansState plansState = PlansState::loading;
  // The keyring that holds the data's key failed or did not answer, at the load or at a later
  // copy to disk: the panel asks the user to unlock the data, and nothing reaches the disk.
  bool dataLocked = false;
  // Failed plans list or locked data: the panel's action and message (none for the default one).
  QString failureAction;
  std::optional<QString> failureMessage;
  std::vector<ShellPlanEntry> plans;
  std::optional<QString> effectiveSelectedPlanId;
  // The selected plan's name; its draft's name on the plan workspace.
  std::optional<QString> displayedPlanName;
  std::optional<QString> defaultPlanId;
  PlanWorkspaceTab workspaceTab = PlanWorkspaceTab::projection;

  bool operator==(const ShellViewModel&) const = default;
};

}  // namespace kestrova::ui
