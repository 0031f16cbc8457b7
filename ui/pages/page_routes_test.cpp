/*
 * Tests the route table at three depths. Placeholder builders are called directly, then the table
 * from pageRoutes() is built against a state container and the class of each real page is checked.
 * The last test puts the solver page in a window and drives navigation away from it through the
 * dialogs that this raises.
 */
#include "ui/pages/page_routes.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "app/state/core/state_test_support.h"
#include "app/state/navigation/navigator.h"
#include "app/state/plans/plan_selection.h"
#include "app/state/plans/plans_provider.h"
#include "ui/dialogs/dialog_test_support.h"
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
#include "ui/pages/solver/answered_solver_test_support.h"
#include "ui/pages/solver/solver_page.h"

namespace kestrova::ui {
namespace {

// Takes the first label found anywhere below the page, or an empty string if there is none. That
// is enough for a placeholder, whose heading is the one label it adds.
QString title(const QWidget& page) {
  const QLabel* heading = page.findChild<QLabel*>();
  return heading ? heading->text() : QString();
}

TEST(PageRoutesTest, APlaceholderShowsItsTitleAndAWorkspaceTabsKeepsItsPlan) {
  // Listed in enum order, because the same index picks the title and is cast to the tab. A new tab
  // needs its title here too, or the loop runs past the end.
  const char* tabTitles[] = {"Projection", "Income & Expenses", "Simulation", "Plan Settings"};
  for (size_t i = 0; i < planWorkspaceTabNames.names.size(); ++i) {
    // The builder returns a page without a parent, so the unique_ptr has to delete it.
    const std::unique_ptr<QWidget> page(placeholderRoute(static_cast<PlanWorkspaceTab>(i))({.planId = "plan-1"}));
    EXPECT_EQ(page->objectName(), "placeholder-page");
    EXPECT_EQ(page->property("planId").toString(), "plan-1");
    EXPECT_EQ(title(*page).toStdString(), tabTitles[i]);
  }
}

class AppPageRoutesTest : public app::testing::StateTest {};

// qobject_cast gives null for a widget of another class, so a route still on its placeholder fails
// its check.
TEST_F(AppPageRoutesTest, EveryBuiltPageIsRoutedAndEveryOtherPageIsAPlaceholder) {
  const PageRoutes routes = pageRoutes();
  // The full context serves the workspace tabs, which need a plan id, and the history page, which
  // takes the theme. The other destinations below get a context with the container alone, which
  // shows that they need nothing more to be built.
  const PageContext context{.container = container.get(), .planId = "plan-1", .theme = [] {
                              return AppTheme::light(SchemeVariant::tonalSpot, 0xFF3B6EA5);
                            }};
  const std::unique_ptr<QWidget> projection(routes.build(PlanWorkspaceTab::projection, context));
  EXPECT_NE(qobject_cast<ResultsPage*>(projection.get()), nullptr);
  const std::unique_ptr<QWidget> cashFlow(routes.build(PlanWorkspaceTab::cashFlow, context));
  EXPECT_NE(qobject_cast<CashFlowPage*>(cashFlow.get()), nullptr);
  const std::unique_ptr<QWidget> simulation(routes.build(PlanWorkspaceTab::simulation, context));
  EXPECT_NE(qobject_cast<SimulationPage*>(simulation.get()), nullptr);
  const std::unique_ptr<QWidget> planSettings(routes.build(PlanWorkspaceTab::assumptions, context));
  EXPECT_NE(qobject_cast<PlanSettingsPage*>(planSettings.get()), nullptr);
  const std::unique_ptr<QWidget> help(routes.build(ShellDestination::help, {.container = container.get()}));
  EXPECT_NE(qobject_cast<HelpFaqPage*>(help.get()), nullptr);
  const std::unique_ptr<QWidget> financials(
      routes.build(ShellDestination::currentFinancials, {.container = container.get()}));
  EXPECT_NE(qobject_cast<CurrentFinancialsPage*>(financials.get()), nullptr);
  const std::unique_ptr<QWidget> settings(routes.build(ShellDestination::settings, {.container = container.get()}));
  EXPECT_NE(qobject_cast<SettingsPage*>(settings.get()), nullptr);
  const std::unique_ptr<QWidget> dashboard(routes.build(ShellDestination::dashboard, {.container = container.get()}));
  EXPECT_NE(qobject_cast<DashboardPage*>(dashboard.get()), nullptr);
  const std::unique_ptr<QWidget> history(routes.build(ShellDestination::history, context));
  EXPECT_NE(qobject_cast<FinancialHistoryPage*>(history.get()), nullptr);
  const std::unique_ptr<QWidget> solver(routes.build(ShellDestination::solver, {.container = container.get()}));
  EXPECT_NE(qobject_cast<SolverPage*>(solver.get()), nullptr);
  // The pages are still alive here; their unique_ptrs delete them only when the test body ends,
  // after the queued turns have run.
  app::testing::runQueuedTurns();
}

// Find Answers holds an unsaved answer about the quick numbers, and there are no plans.
class FindAnswersRouteTest : public app::testing::StateTest {
 protected:
  // The override goes through the base constructor, so it is in place before a test body reads a
  // provider.
  FindAnswersRouteTest()
      : StateTest({app::solverProvider.overrideWith([] { return std::make_shared<testing::AnsweredSolver>(true); })}) {}

  std::shared_ptr<app::Navigator> navigator() { return container->notifier(app::navigatorProvider); }
  // Reads the state anew on each call, which lets the polling further down see the change.
  ShellDestination destination() { return container->read(app::navigationProvider).destination; }
};

// The app's route for Find Answers registers its leave offer while its page shows, with the real
// dialogs: "Save as a plan" keeps the user there, saves the answer under the name given and
// opens the new plan.
TEST_F(FindAnswersRouteTest, TheFindAnswersPageOffersToSaveTheAnswerWhileItShows) {
  // Held in a local so that the subscription lasts for the whole test; the listener itself has
  // nothing to do.
  const app::reactive::Subscription plans = container->listen(app::plansProvider, [](auto&&, auto&&) {});
  settled(app::plansProvider);
  // Adding the page to the window's layout makes the window its parent, so the page is destroyed
  // together with this stack object.
  QWidget window;
  (new QVBoxLayout(&window))->addWidget(pageRoutes().build(ShellDestination::solver, {.container = container.get()}));
  // Makes the solver the current destination, so that the next go() is an attempt to leave it.
  navigator()->repairSelectionUnguarded(std::nullopt, ShellDestination::solver);
  // Not shown yet: nothing to ask.
  EXPECT_TRUE(run(navigator()->go({.destination = ShellDestination::dashboard})).value());
  // The go() above succeeded and moved to the dashboard, so the solver must be made current again
  // before the window is shown.
  navigator()->repairSelectionUnguarded(std::nullopt, ShellDestination::solver);
  window.show();

  // This move cannot finish until the prompt is answered. It is held as pending while the test
  // finds the dialog and presses its button, instead of being run to its end like the first one.
  testing::Awaited<bool> leaving(navigator()->go({.destination = ShellDestination::history}));
  QDialog* offer = testing::modalDialog("solver-leave-prompt");
  ASSERT_NE(offer, nullptr);
  // Asserted before the next line dereferences the button, so a missing button ends the test with
  // a failure and not a crash.
  ASSERT_NE(offer->findChild<QPushButton*>("solver-leave-prompt-dismiss"), nullptr);
  EXPECT_EQ(offer->findChild<QPushButton*>("solver-leave-prompt-dismiss")->text(), "Not now");
  ASSERT_NE(offer->findChild<QPushButton*>("solver-leave-prompt-save"), nullptr);
  EXPECT_EQ(offer->findChild<QPushButton*>("solver-leave-prompt-save")->text(), "Save as a plan");
  testing::press(offer, "Save as a plan");
  ASSERT_TRUE(leaving.endsWithin());
  // False means that the move to the history page was refused: choosing to save keeps the user on
  // the solver until the plan has its name.
  EXPECT_FALSE(leaving.value());
  QDialog* naming = testing::modalDialog("solver-save-plan-dialog");
  ASSERT_NE(naming, nullptr);
  EXPECT_EQ(naming->findChild<QLineEdit*>()->text(), "Plan from Solve");
  testing::press(naming, "Save");
  // The save goes on after the button press returns, so the test processes events until the
  // destination changes or the wait times out.
  ASSERT_TRUE(QTest::qWaitFor([&] { return destination() == ShellDestination::planWorkspace; }));
  const app::PlanList saved = settled(app::plansProvider);
  // The list began empty, so exactly one entry shows that the answer was saved once.
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved.front()->name, "Plan from Solve");
  EXPECT_EQ(container->read(app::selectedPlanIdProvider), saved.front()->id);
  app::testing::runQueuedTurns();
}

}  // namespace
}  // namespace kestrova::ui
