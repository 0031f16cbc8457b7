#include "ui/pages/page_routes.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <memory>

#include "app/state/core/state_test_support.h"
#include "ui/pages/placeholder_page.h"
#include "ui/pages/projection/results_page.h"

namespace kestrova::ui {
namespace {

QString title(const QWidget& page) {
  const QLabel* heading = page.findChild<QLabel*>();
  return heading ? heading->text() : QString();
}

TEST(PageRoutesTest, APlaceholderShowsItsTitleAndAWorkspaceTabsKeepsItsPlan) {
  const char* tabTitles[] = {"Projection", "Income & Expenses", "Simulation", "Plan Settings"};
  for (size_t i = 0; i < planWorkspaceTabNames.names.size(); ++i) {
    const std::unique_ptr<QWidget> page(placeholderRoute(static_cast<PlanWorkspaceTab>(i))({.planId = "plan-1"}));
    EXPECT_EQ(page->objectName(), "placeholder-page");
    EXPECT_EQ(page->property("planId").toString(), "plan-1");
    EXPECT_EQ(title(*page).toStdString(), tabTitles[i]);
  }
}

class AppPageRoutesTest : public app::testing::StateTest {};

TEST_F(AppPageRoutesTest, TheProjectionTabIsThePlansResultsPageAndEveryOtherPageAPlaceholder) {
  const PageRoutes routes = pageRoutes();
  const PageContext context{.container = container.get(), .planId = "plan-1", .theme = [] {
                              return AppTheme::light(SchemeVariant::tonalSpot, 0xFF3B6EA5);
                            }};
  const std::unique_ptr<QWidget> projection(routes.build(PlanWorkspaceTab::projection, context));
  EXPECT_NE(qobject_cast<ResultsPage*>(projection.get()), nullptr);
  for (const PlanWorkspaceTab tab :
       {PlanWorkspaceTab::cashFlow, PlanWorkspaceTab::simulation, PlanWorkspaceTab::assumptions}) {
    const std::unique_ptr<QWidget> page(routes.build(tab, context));
    EXPECT_NE(qobject_cast<PlaceholderPage*>(page.get()), nullptr) << planWorkspaceTabNames.name(tab);
  }
  const std::pair<ShellDestination, const char*> destinations[] = {
      {ShellDestination::dashboard, "Dashboard"}, {ShellDestination::currentFinancials, "Current Financials"},
      {ShellDestination::history, "History"},     {ShellDestination::solver, "Find Answers"},
      {ShellDestination::help, "Help & FAQ"},     {ShellDestination::settings, "Settings"}};
  for (const auto& [destination, label] : destinations) {
    const std::unique_ptr<QWidget> page(routes.build(destination, {.container = container.get()}));
    ASSERT_NE(qobject_cast<PlaceholderPage*>(page.get()), nullptr) << label;
    EXPECT_EQ(title(*page).toStdString(), label);
  }
  app::testing::runQueuedTurns();
}

}  // namespace
}  // namespace kestrova::ui
