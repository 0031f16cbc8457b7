#pragma once

#include <QApplication>
#include <QWidget>

#include "app/reactive/reactive_test_support.h"
#include "ui/pages/page_routes_test_support.h"
#include "ui/pages/projection/results_page.h"
#include "ui/shell/shell_controller.h"
#include "ui/shell/window_close_controller.h"

// What tests of the whole shell give it in place of the main window and the pages still to come.
namespace kestrova::ui::testing {

// A close controller for a shell that no window holds: it listens to nothing and closes nothing.
struct NoWindow : WindowCloseController {
  void addListener(WindowEventListener*) override {}
  void removeListener(WindowEventListener*) override {}
  void setPreventClose(bool) override {}
  void destroy() override {}
};

// A shell whose plan workspace shows the real Projection tab and every other page an empty one.
inline ShellControllerOptions projectionShellOptions(app::reactive::ProviderContainer& container,
                                                     WindowCloseController& window) {
  ShellControllerOptions options;
  options.routes = framePageRoutes();
  options.routes[PlanWorkspaceTab::projection] = [&container](const PageContext& page) -> QWidget* {
    return new ResultsPage(container, page.planId.toStdString(),
                           [] { return AppTheme::light(SchemeVariant::tonalSpot, 0xFF3B6EA5); });
  };
  options.guards.closeController = &window;
  return options;
}

// Lets the containers' rebuilds and the screens' redraws they cause run their course.
inline void settleShell() {
  for (int i = 0; i < 6; ++i) {
    app::reactive::testing::runQueuedTurns();
    QApplication::processEvents();
  }
}

}  // namespace kestrova::ui::testing
