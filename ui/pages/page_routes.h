#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <functional>

#include "app/reactive/provider_container.h"
#include "ui/pages/plan_workspace_items.h"
#include "ui/pages/shell_destination.h"
#include "ui/theme/app_theme.h"

namespace kestrova::ui {

// What a page is built from.
struct PageContext {
  app::reactive::ProviderContainer* container = nullptr;
  // The plan a workspace tab shows; empty for a destination.
  QString planId;
  // The theme the application shows now, for the views that paint with it.
  std::function<AppTheme()> theme;
};

using PageBuilder = std::function<QWidget*(const PageContext&)>;

// The page each destination and each workspace tab opens. The plan workspace itself has none:
// its tabs have theirs.
struct PageRoutes {
  std::array<PageBuilder, shellDestinationNames.names.size()> destinations;
  std::array<PageBuilder, planWorkspaceTabNames.names.size()> workspaceTabs;

  PageBuilder& operator[](ShellDestination destination) { return destinations[static_cast<size_t>(destination)]; }
  PageBuilder& operator[](PlanWorkspaceTab tab) { return workspaceTabs[static_cast<size_t>(tab)]; }
  QWidget* build(ShellDestination destination, const PageContext& context) const;
  QWidget* build(PlanWorkspaceTab tab, const PageContext& context) const;
};

// The app's pages; a page not built yet is its placeholder.
PageRoutes pageRoutes();

// A page not built yet: its title on the page background. A workspace tab's keeps its plan id.
PageBuilder placeholderRoute(ShellDestination destination);
PageBuilder placeholderRoute(PlanWorkspaceTab tab);

}  // namespace kestrova::ui
