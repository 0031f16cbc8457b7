#pragma once

#include <functional>

class QMenuBar;

namespace kestrova::ui {

// What the menu bar's items do. Without checkForUpdates (updates are off in this build) its
// item is left out; every other item is always there and never disabled.
struct AppMenuActions {
  std::function<void()> checkForUpdates;
  std::function<void()> quit;
  std::function<void()> newPlan;
  std::function<void()> exportData;
  std::function<void()> importData;
  std::function<void()> openDashboard;
  std::function<void()> openSettings;
  std::function<void()> openHelp;
  std::function<void()> openWhatsNew;
};

// The window's menus "Kestrova", "File" and "Help", with Ctrl+Q for quitting and Ctrl+N for a
// new plan.
QMenuBar* buildAppMenuBar(const AppMenuActions& actions);

}  // namespace kestrova::ui
