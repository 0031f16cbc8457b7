#include "ui/editors/entry_table.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

namespace kestrova::ui {
namespace {

std::vector<DataColumn> fourColumns() {
  return {{QStringLiteral("Name"), 220},
          {QStringLiteral("Type")},
          {QStringLiteral("Owner")},
          {QStringLiteral("Amount"), std::nullopt, true}};
}

DataRow account(const std::string& key, const QString& name, const QString& amount) {
  return {.cells = {name, QStringLiteral("Traditional IRA rollover"), QStringLiteral("Both members of the household"),
                    amount},
          .key = key};
}

// The user is on Savings, scrolled sideways, when Savings' amount changes, Checking goes and a
// CD comes: the same table keeps the focus, stays on Savings and keeps its scroll.
TEST(EntryTableTest, FocusTheCurrentEntryAndTheScrollSurviveNewEntries) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* entries = new EntryTable;
  layout->addWidget(entries);
  // Narrower than the columns, so the table scrolls sideways.
  window.resize(260, 400);
  entries->setEntries(fourColumns(), {account("checking", QStringLiteral("Checking"), QStringLiteral("$100")),
                                      account("savings", QStringLiteral("Savings"), QStringLiteral("$200")),
                                      account("brokerage", QStringLiteral("Brokerage"), QStringLiteral("$300"))});
  window.show();
  QApplication::processEvents();
  const QPointer<HoverableDataTable> table = entries->table();
  ASSERT_GT(table->horizontalScrollBar()->maximum(), 1);
  table->setFocus();
  table->setCurrentIndex(table->model()->index(1, 1));
  table->horizontalScrollBar()->setValue(1);

  entries->setEntries(fourColumns(), {account("savings", QStringLiteral("Savings"), QStringLiteral("$250")),
                                      account("brokerage", QStringLiteral("Brokerage"), QStringLiteral("$300")),
                                      account("cd", QStringLiteral("CD"), QStringLiteral("$50"))});
  QApplication::processEvents();

  ASSERT_EQ(entries->table(), table.data());
  EXPECT_EQ(window.focusWidget(), table.data());
  EXPECT_EQ(table->currentIndex(), table->model()->index(0, 1));
  EXPECT_EQ(table->model()->index(0, 3).data().toString(), QStringLiteral("$250"));
  EXPECT_EQ(table->model()->index(2, 0).data().toString(), QStringLiteral("CD"));
  EXPECT_EQ(table->horizontalScrollBar()->value(), 1);
  // Each row's actions button is named after the row it now stands in.
  for (int row = 0; row < 3; ++row) {
    QWidget* button = table->indexWidget(table->model()->index(row, table->dataColumnCount()));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->objectName(), QStringLiteral("row-actions-%1").arg(row));
  }
  EXPECT_EQ(table->findChildren<QWidget*>(QStringLiteral("row-actions-0")).size(), 1);
}

}  // namespace
}  // namespace kestrova::ui
