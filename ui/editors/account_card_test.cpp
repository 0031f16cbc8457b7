/*
 * Tests the card through its visible labels, its add button and the actions of its table rows. The
 * actions write to one shared log, calls_, so a test can check which action ran, for which entry
 * and in what order.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "ui/controls/app_card.h"
#include "ui/editors/account_card.h"

namespace kestrova::ui {
namespace {

struct Account {
  std::string id;
  QString name;
  double balance = 0;
};

class AccountCardTest : public ::testing::Test {
 protected:
  // The row actions hold their own copies of the accounts, so the list passed in may be a
  // temporary. An action logs its kind and the id, such as "edit a".
  std::vector<DataRow> rowsOf(const std::vector<Account>& accounts) {
    return accountCardRows<Account>(
        accounts, [](const Account& a) { return a.id; },
        [](const Account& a) {
          return std::vector<QString>{a.name, QString::number(a.balance)};
        },
        [this](const Account& a) { calls_.push_back("edit " + a.id); },
        [this](const Account& a) { calls_.push_back("delete " + a.id); });
  }

  // The add action reaches calls_ through the fixture when it runs, by which time that member,
  // declared below, has been constructed.
  AccountCard card_{{.title = QStringLiteral("Cash Accounts"),
                     .columns = {{QStringLiteral("Name"), 220}, {QStringLiteral("Balance"), std::nullopt}},
                     .onAdd = [this] { calls_.push_back("add"); },
                     .key = QStringLiteral("cash-accounts")}};
  std::vector<std::string> calls_;
};

// Visibility is judged relative to the given widget, so the labels of a replaced card, hidden
// while it waits for deletion, are left out.
QStringList shownTexts(const QWidget& widget) {
  QStringList texts;
  for (const QLabel* label : widget.findChildren<QLabel*>()) {
    if (label->isVisibleTo(&widget)) texts << label->text();
  }
  return texts;
}

TEST_F(AccountCardTest, WithoutEntriesItIsOneLineWithTheAddButton) {
  // Wide enough for the summary beside the title and the button.
  card_.resize(600, card_.sizeHint().height());
  card_.show();
  EXPECT_EQ(card_.card()->form(), AppCard::Form::compact);
  EXPECT_EQ(card_.table(), nullptr);
  EXPECT_TRUE(shownTexts(card_).contains(QStringLiteral("No entries yet")));
  EXPECT_TRUE(shownTexts(card_).contains(QStringLiteral("Cash Accounts")));
  ASSERT_EQ(card_.addButton()->objectName(), QStringLiteral("cash-accounts-add"));
  EXPECT_EQ(card_.addButton()->text(), QStringLiteral("+ Add"));
  EXPECT_TRUE(card_.addButton()->isVisible());
  QTest::mouseClick(card_.addButton(), Qt::LeftButton);
  EXPECT_EQ(calls_, std::vector<std::string>{"add"});
}

TEST_F(AccountCardTest, EachRowEditsAndDeletesItsOwnEntry) {
  card_.setRows(rowsOf({{"a", QStringLiteral("Checking"), 100},
                        {"b", QStringLiteral("Savings"), 200},
                        {"c", QStringLiteral("Brokerage cash"), 300}}));
  card_.resize(700, 400);
  card_.show();
  // Lets pending layout events run before the card's form and the cell positions are read.
  QApplication::processEvents();
  EXPECT_EQ(card_.card()->form(), AppCard::Form::full);
  EXPECT_FALSE(shownTexts(card_).contains(QStringLiteral("No entries yet")));
  HoverableDataTable* table = card_.table();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->model()->index(1, 0).data().toString(), QStringLiteral("Savings"));
  EXPECT_EQ(table->model()->index(2, 1).data().toString(), QStringLiteral("300"));

  // Edit comes first in the menu and delete second, so action 1 of row 2 deletes c. The click
  // after it, in the middle of a cell of row 1, edits b.
  table->actionsMenu(2)->actions()[1]->trigger();
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(1, 0)).center());
  table->actionsMenu(0)->actions()[0]->trigger();
  EXPECT_EQ(calls_, (std::vector<std::string>{"delete c", "edit b", "edit a"}));
}

// New rows keep the shown table, which acts on the newest entries and shows their texts; the
// last entry gone folds the card back into its one line.
TEST_F(AccountCardTest, NewRowsKeepTheTableAndActOnTheNewestEntries) {
  card_.setRows(rowsOf({{"a", QStringLiteral("Checking"), 100}}));
  card_.show();
  // A QPointer turns null when its table is destroyed, so a new table that happened to get the old
  // address could not pass for the first one.
  const QPointer<HoverableDataTable> first = card_.table();
  ASSERT_NE(first, nullptr);

  // Only the id differs from the row before, so the shown texts are equal and the action alone
  // reveals whether the table took the new entry.
  card_.setRows(rowsOf({{"renumbered", QStringLiteral("Checking"), 100}}));
  EXPECT_EQ(card_.table(), first);
  first->actionsMenu(0)->actions()[0]->trigger();
  EXPECT_EQ(calls_, std::vector<std::string>{"edit renumbered"});

  card_.setRows(rowsOf({{"a", QStringLiteral("Checking"), 150}}));
  // Checked first, because a null table and a destroyed first one would compare equal below.
  ASSERT_NE(card_.table(), nullptr);
  EXPECT_EQ(card_.table(), first.data());
  EXPECT_EQ(card_.table()->model()->index(0, 1).data().toString(), QStringLiteral("150"));

  card_.setRows({});
  EXPECT_EQ(card_.table(), nullptr);
  EXPECT_EQ(card_.card()->form(), AppCard::Form::compact);
  // The button has moved through two rebuilds by now and must be shown again after each change of
  // parent.
  EXPECT_TRUE(card_.addButton()->isVisible());
}

}  // namespace
}  // namespace kestrova::ui
