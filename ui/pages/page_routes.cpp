/*
 * Fills a table of page builders indexed by enum value and calls them on demand. pageRoutes()
 * first gives each slot a placeholder, then overwrites the slots that have a real page, so a
 * lookup in its result finds something callable. build() passes the caller's context to the chosen
 * builder, which allocates a new widget on each call and leaves its ownership to the caller.
 */
#include "ui/pages/page_routes.h"

#include "ui/pages/cashflow/cash_flow_page.h"
#include "ui/pages/dashboard/dashboard_page.h"
#include "ui/pages/financials/current_financials_page.h"
#include "ui/pages/help/help_faq_page.h"
#include "ui/pages/history/financial_history_page.h"
#include "ui/pages/placeholder_page.h"
#include "ui/pages/plansettings/plan_settings_page.h"
#include "ui/pages/projection/results_page.h"
#include "ui/pages/settings/settings_page.h"
#include "ui/pages/simulation/simulation_page.h"
#include "ui/pages/solver/solver_page.h"

namespace kestrova::ui {

// The enum value is the array index and is not range-checked, so the enum has to count up from 0
// in step with its name list. A slot nobody filled is an empty std::function, and calling it
// throws std::bad_function_call.
QWidget* PageRoutes::build(ShellDestination destination, const PageContext& context) const {
  return destinations[static_cast<size_t>(destination)](context);
}

QWidget* PageRoutes::build(PlanWorkspaceTab tab, const PageContext& context) const {
  return workspaceTabs[static_cast<size_t>(tab)](context);
}

PageRoutes pageRoutes() {
  PageRoutes routes;
  // The placeholders must go in before the assignments below; run later, these loops would replace
  // the real pages.
  for (size_t i = 0; i < routes.destinations.size(); ++i) {
    routes.destinations[i] = placeholderRoute(static_cast<ShellDestination>(i));
  }
  for (size_t i = 0; i < routes.workspaceTabs.size(); ++i) {
    routes.workspaceTabs[i] = placeholderRoute(static_cast<PlanWorkspaceTab>(i));
  }
  // The container is dereferenced when the page is built, not when the route is made, so it may be
  // null only for placeholders.
  routes[PlanWorkspaceTab::projection] = [](const PageContext& context) {
    return new ResultsPage(*context.container, context.planId.toStdString(), context.theme);
  };
  routes[ShellDestination::solver] = [](const PageContext& context) { return new SolverPage(*context.container); };
  routes[ShellDestination::currentFinancials] = [](const PageContext& context) {
    return new CurrentFinancialsPage(*context.container);
  };
  routes[ShellDestination::settings] = [](const PageContext& context) { return new SettingsPage(*context.container); };
  routes[PlanWorkspaceTab::cashFlow] = [](const PageContext& context) {
    return new CashFlowPage(*context.container, context.planId.toStdString());
  };
  routes[ShellDestination::dashboard] = [](const PageContext& context) {
    return new DashboardPage(*context.container);
  };
  // The theme is handed on as a function, so the page can ask for the current one.
  routes[ShellDestination::history] = [](const PageContext& context) {
    return new FinancialHistoryPage(*context.container, context.theme);
  };
  routes[PlanWorkspaceTab::simulation] = [](const PageContext& context) {
    return new SimulationPage(*context.container, context.planId.toStdString(), context.theme);
  };
  routes[PlanWorkspaceTab::assumptions] = [](const PageContext& context) {
    return new PlanSettingsPage(*context.container, context.planId.toStdString());
  };
  routes[ShellDestination::help] = [](const PageContext& context) { return new HelpFaqPage(*context.container); };
  return routes;
}

PageBuilder placeholderRoute(ShellDestination destination) {
  return [destination](const PageContext&) { return new PlaceholderPage(destinationLabel(destination)); };
}

PageBuilder placeholderRoute(PlanWorkspaceTab tab) {
  // Stays empty if no item stands for the tab. The lookup runs once, when the route is made, and
  // the builder keeps its own copy of the title.
  QString title;
  for (const PlanWorkspaceItem& item : NavigationConfig::planWorkspaceItems()) {
    if (item.tab == tab) title = item.label;
  }
  return [title](const PageContext& context) {
    auto* page = new PlaceholderPage(title);
    // A dynamic property, so the plan id can be read through a plain QWidget pointer.
    page->setProperty("planId", context.planId);
    return page;
  };
}

}  // namespace kestrova::ui
