#pragma once

#include <QWidget>

#include "ui/pages/page_routes.h"

namespace kestrova::ui::testing {

// Routes for tests of the frame: every destination on an empty page, every workspace tab on its
// placeholder.
inline PageRoutes framePageRoutes() {
  PageRoutes routes;
  for (PageBuilder& route : routes.destinations) route = [](const PageContext&) { return new QWidget; };
  for (size_t i = 0; i < routes.workspaceTabs.size(); ++i) {
    routes.workspaceTabs[i] = placeholderRoute(static_cast<PlanWorkspaceTab>(i));
  }
  return routes;
}

}  // namespace kestrova::ui::testing
