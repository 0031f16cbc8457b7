// The final net worth distribution of a simulation as the user reads it: a table whose cells the
// user can move through and choose, kept in place while the money shown changes.
#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>

#include "app/reactive/provider_container.h"
#include "app/state/settings/global_settings_provider.h"
#include "runner/journeys/journey.h"
#include "runner/journeys/journey_desktop.h"
#include "runner/journeys/plan_steps.h"
#include "runner/journeys/window_lookups.h"
#include "ui/results/net_worth_percentiles_panel.h"

namespace kestrova::runner::journeys {
namespace {

QScrollArea* pageAround(QWidget* widget) {
  for (QWidget* above = widget->parentWidget(); above; above = above->parentWidget()) {
    if (auto* page = qobject_cast<QScrollArea*>(above)) return page;
  }
  return nullptr;
}

// The user runs the simulation, scrolls to the distribution, clicks the median's amount and
// takes the amount under it too, then shows the other money from the window's switch and tabs
// back into the table; later the money changes back while the table has the keyboard. Each time
// the same table shows the new amounts in place, with the same current cell and chosen cells,
// and the page stays where it was scrolled to.
TEST(SimulationPercentilesJourney, TheDistributionKeepsItsCellsAndThePageScrollWhileTheMoneyChanges) {
  Journey user(journeyDesktop());
  user.start();
  importExampleHousehold(user);
  user.click(planTile(user, QStringLiteral("Reference plan")));
  user.press(QStringLiteral("Simulation"));
  user.press(QStringLiteral("Run simulation"));
  auto* panel = keyed<ui::NetWorthPercentilesPanel>(user, "net-worth-percentiles-panel");
  user.waitUntil([&] { return panel->rows().size() == 5 && panel->view()->isVisible(); },
                 QStringLiteral("the final net worth distribution"), 240'000);
  const QPointer<QTableView> view = panel->view();
  EXPECT_EQ(view->accessibleName(), QStringLiteral("Final Net Worth Distribution"));
  QAbstractItemModel* cells = view->model();
  const QModelIndex median = cells->index(2, 1);
  ASSERT_EQ(cells->index(2, 0).data().toString(), QStringLiteral("Median"));

  // A window low enough that the page scrolls to the table.
  user.resizeWindow(QSize(1000, 600));
  QScrollArea* page = pageAround(view);
  ASSERT_NE(page, nullptr);
  QScrollBar* scroll = page->verticalScrollBar();
  const auto tableInSight = [&] {
    const QRect table(view->mapTo(page->viewport(), QPoint()), view->size());
    return page->viewport()->rect().contains(table);
  };
  for (int notch = 0; notch < 20 && !tableInSight(); ++notch) user.wheel(page->viewport(), 1);
  ASSERT_TRUE(tableInSight()) << "the page never scrolled to the distribution";
  ASSERT_GT(scroll->value(), 0);
  const int scrolled = scroll->value();

  user.click(view->viewport(), view->visualRect(median).center());
  user.key(Qt::Key_Down, Qt::ShiftModifier);
  ASSERT_EQ(user.window().focusWidget(), view.data());
  const QModelIndex below = cells->index(3, 1);
  const auto chosenCellsKept = [&] {
    QModelIndexList chosen = view->selectionModel()->selectedIndexes();
    std::sort(chosen.begin(), chosen.end());
    return view->currentIndex() == below && chosen == QModelIndexList{median, below};
  };
  ASSERT_TRUE(chosenCellsKept());
  const QString shownFirst = median.data().toString();

  const bool todayShown = keyed<QPushButton>(user, "money-display-mode-todayMoney")->isChecked();
  user.click(keyed<QPushButton>(user, todayShown ? "money-display-mode-futureMoney" : "money-display-mode-todayMoney"));
  user.waitUntil([&] { return view && median.data().toString() != shownFirst; },
                 QStringLiteral("the median in the other money"));
  EXPECT_EQ(panel->view(), view.data());
  EXPECT_TRUE(chosenCellsKept());
  EXPECT_EQ(scroll->value(), scrolled);
  for (int press = 0; press < 120 && user.window().focusWidget() != view.data(); ++press) {
    user.key(Qt::Key_Tab, Qt::ShiftModifier);
  }
  ASSERT_EQ(user.window().focusWidget(), view.data()) << "Shift+Tab never came back to the table";
  EXPECT_TRUE(chosenCellsKept());
  // Shift+Tab brings each control it passes into view, so the page may have moved on the way back;
  // from here on nothing moves it.
  const int scrolledBack = scroll->value();

  // The money changes back as the switch saves it, while the keyboard stays in the table.
  const QCoro::Task<> saving =
      user.state()
          .notifier(app::globalSettingsProvider)
          ->updateMoneyDisplayMode(todayShown ? app::MoneyDisplayMode::todayMoney : app::MoneyDisplayMode::futureMoney);
  user.waitUntil([&] { return median.data().toString() == shownFirst; },
                 QStringLiteral("the median in the first money"));
  EXPECT_EQ(user.window().focusWidget(), view.data());
  EXPECT_TRUE(chosenCellsKept());
  EXPECT_EQ(scroll->value(), scrolledBack);
  EXPECT_EQ(user.errorLog(), QString());
}

}  // namespace
}  // namespace kestrova::runner::journeys
