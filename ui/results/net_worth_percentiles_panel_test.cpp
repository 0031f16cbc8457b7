#include "ui/results/net_worth_percentiles_panel.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTest>
#include <algorithm>

namespace kestrova::ui {
namespace {

// Five percentiles, worth twice as much in future money.
std::shared_ptr<const engine::SimulationResult> fivePercentiles() {
  engine::SimulationResult result{.scenario = engine::SimulationScenario(), .runDate = engine::DateTime::utc(2030)};
  result.metrics.totalRuns = 5;
  for (const auto& [key, value] : std::vector<std::pair<std::string, double>>{
           {"10", 100'000}, {"50", 800'000}, {"90", 2'500'000}, {"25", 300'000}, {"75", 1'200'000}}) {
    result.metrics.finalNetWorthInflationAdjustedPercentiles.insertOrAssign(key, value);
    result.metrics.finalNetWorthPercentiles.insertOrAssign(key, value * 2);
  }
  return std::make_shared<const engine::SimulationResult>(std::move(result));
}

// Screen readers meet one named table: a row per percentile, its label and its amount as cells,
// the headings as its column headers.
TEST(NetWorthPercentilesPanelTest, ScreenReadersReadANamedTableOfPercentiles) {
  NetWorthPercentilesPanel panel;
  panel.setInput(fivePercentiles(), app::MoneyDisplayMode::todayMoney);
  panel.show();
  QAccessibleInterface* node = QAccessible::queryAccessibleInterface(panel.view());
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->role(), QAccessible::Table);
  EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Final Net Worth Distribution"));
  QAccessibleTableInterface* grid = node->tableInterface();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->rowCount(), 5);
  EXPECT_EQ(grid->columnCount(), 2);
  QAccessibleInterface* cell = grid->cellAt(2, 1);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->role(), QAccessible::Cell);
  EXPECT_EQ(cell->text(QAccessible::Name), QStringLiteral("$800,000"));
  EXPECT_EQ(grid->columnDescription(0), QStringLiteral("Percentile"));
  EXPECT_EQ(grid->columnDescription(1), QStringLiteral("Net worth"));
}

// With the keyboard in the table and two cells chosen, the other money and then another result
// change the amounts where they stand: the same view keeps the keyboard, its current cell and the
// cells chosen, and copying them gives their new texts.
TEST(NetWorthPercentilesPanelTest, AnotherMoneyOrResultKeepsTheCurrentCellAndTheChosenCells) {
  NetWorthPercentilesPanel panel;
  panel.setInput(fivePercentiles(), app::MoneyDisplayMode::todayMoney);
  panel.show();
  QApplication::setActiveWindow(&panel);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
  QTableView* view = panel.view();
  view->setFocus();
  QAbstractItemModel* model = view->model();
  view->setCurrentIndex(model->index(1, 1));
  QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
  ASSERT_EQ(view->currentIndex(), model->index(2, 1));

  panel.setInput(fivePercentiles(), app::MoneyDisplayMode::futureMoney);
  EXPECT_EQ(panel.view(), view);
  EXPECT_EQ(QApplication::focusWidget(), view);
  EXPECT_EQ(view->currentIndex(), model->index(2, 1));
  const auto chosen = [&] {
    QModelIndexList cells = view->selectionModel()->selectedIndexes();
    std::sort(cells.begin(), cells.end());
    return cells;
  };
  EXPECT_EQ(chosen(), (QModelIndexList{model->index(1, 1), model->index(2, 1)}));
  QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("$2,400,000\n$1,600,000"));

  panel.setInput(fivePercentiles(), app::MoneyDisplayMode::todayMoney);
  EXPECT_EQ(view->currentIndex(), model->index(2, 1));
  EXPECT_EQ(chosen(), (QModelIndexList{model->index(1, 1), model->index(2, 1)}));
  EXPECT_EQ(model->index(2, 1).data().toString(), QStringLiteral("$800,000"));
}

}  // namespace
}  // namespace kestrova::ui
