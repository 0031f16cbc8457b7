/*
 * Builds the list of workspace tabs, each with a function that makes its page on demand, and
 * derives a text key for a tab. No page exists until a builder is called with a plan id.
 */
#include "ui/shell/plan_workspace_items.h"

#include "ui/shell/placeholder_page.h"
#include "ui/text/texts.h"

namespace kestrova::ui {

namespace {

std::function<QWidget*(const QString&)> placeholderFor(const char* title) {
  // Only the pointer is captured, so the title's text must outlive the builder.
  return [title](const QString& planId) {
    auto* page = new PlaceholderPage(QString::fromUtf8(title));
    page->setProperty("planId", planId);
    return page;
  };
}

}  // namespace

std::vector<PlanWorkspaceItem> NavigationConfig::planWorkspaceItems() {
  return {
      {QString::fromUtf8(Texts::projection), IconName::lineChart, PlanWorkspaceTab::projection,
       placeholderFor(Texts::projection)},
      {QString::fromUtf8(Texts::incomeAndExpenses), IconName::swapVertical, PlanWorkspaceTab::cashFlow,
       placeholderFor(Texts::incomeAndExpenses)},
      {QString::fromUtf8(Texts::simulation), IconName::analyticsBars, PlanWorkspaceTab::simulation,
       placeholderFor(Texts::simulation)},
      {QString::fromUtf8(Texts::planSettings), IconName::tune, PlanWorkspaceTab::assumptions,
       placeholderFor(Texts::planSettings)},
  };
}

// Built from the tab's state name, not its label, so rewording a label leaves the key unchanged.
QString workspaceTabKey(PlanWorkspaceTab tab) {
  return QStringLiteral("workspace-tab-") +
         QString::fromUtf8(planWorkspaceTabNames.name(tab).data(), planWorkspaceTabNames.name(tab).size());
}

}  // namespace kestrova::ui
