// The Dashboard and History destinations as a user meets them: a welcome page before any plan,
// then, after importing a household with its recorded history, every plan with its figures and
// the recorded net worth charted against the default plan.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>

#include "runner/journeys/journey.h"
#include "runner/journeys/journey_desktop.h"
#include "runner/journeys/plan_steps.h"
#include "ui/charts/chart_widget.h"
#include "ui/pages/dashboard/dashboard_page.h"
#include "ui/pages/history/financial_history_chart.h"
#include "ui/results/plan_comparison_table.h"

namespace kestrova::runner::journeys {
namespace {

const QStringList examplePlans = {QStringLiteral("Reference plan"), QStringLiteral("Retire at 60"),
                                  QStringLiteral("Part-time from 58")};

template <typename W>
W* shown(Journey& user, const QString& key) {
  W* found = nullptr;
  user.waitUntil([&] { return (found = user.window().findChild<W*>(key)) && found->isVisible(); },
                 QStringLiteral("\"%1\" to show").arg(key));
  return found;
}

// Whether the line of every plan shows its projection's figures.
bool everyLineFilled(const ui::PlanComparisonTable& table, const std::vector<std::string>& ids) {
  for (const std::string& id : ids) {
    const std::vector<QString> texts = table.lineTexts(id);
    if (texts.size() < 4 || !texts[1].startsWith(QLatin1Char('$')) || texts.back() == QStringLiteral("Running…")) {
      return false;
    }
  }
  return true;
}

// Chooses `action` from the menu of the plan's sidebar tile; the plan cards show its name too.
void choosePlanTileAction(Journey& user, const std::string& planId, const QString& action) {
  auto* tile = shown<QWidget>(user, QStringLiteral("plan-nav-") + QString::fromStdString(planId));
  QWidget* more = nullptr;
  for (QWidget* child : tile->findChildren<QWidget*>()) {
    if (child->accessibleName() == QStringLiteral("More actions")) more = child;
  }
  user.chooseFromMenuOf(more, action);
}

TEST(DashboardJourney, TheDashboardComparesEveryPlanAndHistoryChartsTheRecordedDays) {
  Journey user(journeyDesktop());
  user.start();
  user.waitFor<QLabel>(QStringLiteral("Welcome to Kestrova"));
  EXPECT_TRUE(user.shows(QStringLiteral("Start with a question")));
  user.waitFor(QStringLiteral("Spending. How much can I spend?"));

  importExampleHousehold(user);
  user.press(QStringLiteral("Dashboard"));
  auto* table = shown<ui::PlanComparisonTable>(user, QStringLiteral("plan-comparison-table"));
  EXPECT_TRUE(user.shows(QStringLiteral("3 scenarios of the same finances.")));
  // Every plan's projection runs on the workers and fills its line.
  user.waitUntil(
      [&] {
        return everyLineFilled(*table, {"reference", "retire-at-60", "part-time"});
      },
      QStringLiteral("every plan's projection in the comparison"), 120'000);
  EXPECT_TRUE(user.shows(QStringLiteral("Scenario comparison")));
  EXPECT_TRUE(user.shows(QStringLiteral("Planner checklist")));
  // The shared current net worth, on the metric and on every card.
  EXPECT_TRUE(user.shows(QStringLiteral("$1.09M")));
  auto* page = shown<ui::DashboardPage>(user, QStringLiteral("dashboard-page"));
  ASSERT_EQ(page->planCards().size(), 3u);
  for (ui::PlanSummaryCard* card : page->planCards()) {
    EXPECT_TRUE(examplePlans.contains(card->summary().name));
    EXPECT_EQ(card->summary().currentNetWorth, QStringLiteral("$1.09M"));
  }

  // A card opens its plan; leaving the Dashboard deletes its page.
  const QPointer<ui::DashboardPage> dashboard = page;
  user.click(page->planCards().back());
  user.waitUntil([&] { return !dashboard || !dashboard->isVisible(); }, QStringLiteral("the plan to open"));

  user.press(QStringLiteral("History"));
  user.waitFor<QLabel>(QStringLiteral("Latest net worth"));
  // The three recorded days of the backup, and the day of its current financials.
  EXPECT_TRUE(user.shows(QStringLiteral("2026-12-01")));
  EXPECT_TRUE(user.shows(QStringLiteral("Compare with Reference plan")));
  auto* chart = shown<ui::FinancialHistoryChart>(user, QStringLiteral("financial-history-chart"));
  ASSERT_EQ(chart->data().recorded.size(), 4u);
  EXPECT_EQ(chart->data().recorded[1].x(), 243);
  EXPECT_EQ(chart->data().recorded[3].x(), 685);
  user.waitUntil([&] { return chart->data().overlay(); }, QStringLiteral("the plan's path over the history"), 120'000);
  EXPECT_EQ(user.errorLog(), QString());
}

// The user tabs into the comparison, moves down to a plan's line and, with the page scrolled,
// duplicates a plan from the sidebar: the same table takes the copy's line and then its figures,
// while the keyboard comes back to the chosen plan's line, that line stays the one selected, and
// the page stays where it was scrolled to. (Deleting a plan opens another, leaving the page.)
TEST(DashboardJourney, TheComparisonKeepsTheChosenLineAndThePageScrollWhileAPlanIsAdded) {
  Journey user(journeyDesktop());
  user.start();
  importExampleHousehold(user);
  user.press(QStringLiteral("Dashboard"));
  auto* table = shown<ui::PlanComparisonTable>(user, QStringLiteral("plan-comparison-table"));
  user.waitUntil(
      [&] {
        return everyLineFilled(*table, {"reference", "retire-at-60", "part-time"});
      },
      QStringLiteral("every plan's projection in the comparison"), 120'000);
  const QPointer<QTableView> view = table->view();
  EXPECT_EQ(view->accessibleName(), QStringLiteral("Scenario comparison"));

  // Tab walks the window's controls until it reaches the table, which takes its first line.
  for (int press = 0; press < 120 && user.window().focusWidget() != view.data(); ++press) user.key(Qt::Key_Tab);
  ASSERT_EQ(user.window().focusWidget(), view.data()) << "Tab never reached the comparison";
  EXPECT_EQ(view->currentIndex().row(), 0);
  user.key(Qt::Key_Down);
  ASSERT_EQ(view->currentIndex().row(), 1);
  const auto* lines = static_cast<const ui::PlanComparisonModel*>(view->model());
  const std::string chosen = lines->planId(view->currentIndex().row());
  const auto chosenLineIsCurrentAndSelected = [&] {
    const QModelIndexList selected = view->selectionModel()->selectedRows();
    return view->currentIndex().row() == table->line(chosen).row() && selected.size() == 1 &&
           selected.front().row() == table->line(chosen).row();
  };
  ASSERT_TRUE(chosenLineIsCurrentAndSelected());

  QScrollArea* page = nullptr;
  for (QWidget* above = view->parentWidget(); above && !page; above = above->parentWidget()) {
    page = qobject_cast<QScrollArea*>(above);
  }
  ASSERT_NE(page, nullptr);
  QScrollBar* scroll = page->verticalScrollBar();
  user.wheel(page->viewport(), 1);
  user.waitUntil([&] { return scroll->value() > 0; }, QStringLiteral("the page scrolled down"));
  const int scrolled = scroll->value();

  const QString copy = QStringLiteral("Retire at 60, once more");
  choosePlanTileAction(user, "retire-at-60", QStringLiteral("Duplicate"));
  user.waitFor<QLineEdit>(QStringLiteral("Plan name"));
  user.retype(copy);
  user.press(QStringLiteral("Duplicate"));
  user.waitUntil([&] { return view && view->model()->rowCount() == 4; }, QStringLiteral("the copy's line"));
  std::string copyId;
  for (int row = 0; row < 4; ++row) {
    if (lines->index(row, 0).data().toString() == copy) copyId = lines->planId(row);
  }
  ASSERT_FALSE(copyId.empty());
  user.waitUntil([&] { return everyLineFilled(*table, {copyId}); }, QStringLiteral("the copy's projection"), 120'000);
  EXPECT_EQ(table->view(), view.data());
  user.waitUntil([&] { return user.window().focusWidget() == view.data(); }, QStringLiteral("the focus in the table"));
  EXPECT_TRUE(chosenLineIsCurrentAndSelected());
  EXPECT_EQ(scroll->value(), scrolled);

  EXPECT_EQ(user.errorLog(), QString());
}

}  // namespace
}  // namespace kestrova::runner::journeys
