// Today's finances as a user keeps them on Current Financials: accounts added and totalled, an
// account that the plans use deleted with their repair, the balances recorded for another day.
#include <gtest/gtest.h>

#include <QDate>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include "app/reactive/provider_container.h"
#include "app/state/plans/plans_provider.h"
#include "app/state/projection/history_overlay_providers.h"
#include "runner/journeys/journey.h"
#include "runner/journeys/journey_desktop.h"
#include "runner/journeys/plan_steps.h"
#include "runner/journeys/window_lookups.h"
#include "ui/controls/percentage_composition_field.h"
#include "ui/editors/account_card.h"

namespace kestrova::runner::journeys {
namespace {

// The press returns after a click and a short pause, not once the page is up, so the wait for one
// of the page's own controls stands between it and whatever the caller does next.
void openCurrentFinancials(Journey& user) {
  user.press(QStringLiteral("Current Financials"));
  user.waitFor(QStringLiteral("Save for another day"));
}

// The rows the card with that key lists now.
int rowsOf(Journey& user, const char* card) {
  // The card and its table are looked up again on each call, so a poll sees the present state. A
  // card without a table counts as no rows instead of failing.
  ui::HoverableDataTable* table = keyed<ui::AccountCard>(user, card)->table();
  return table ? table->model()->rowCount() : 0;
}

// Adds one account of each kind to an empty start and checks the total after each, then quits and
// starts again to read the same total from what was stored.
TEST(FinancialsJourney, AddingACashAndAnInvestmentAccountShowsThemInTheTotals) {
  Journey user(journeyDesktop());
  user.start();
  openCurrentFinancials(user);
  // Checked before anything is added, so that its absence at the end of the additions shows a
  // change and not a text that was never there.
  ASSERT_TRUE(user.shows(QStringLiteral("Shared starting snapshot")));

  user.click(keyed<QPushButton>(user, "current-financials-cash-add"));
  user.waitFor(QStringLiteral("Add Cash Account"));
  fill(user, "cash-account-name", QStringLiteral("Checking"));
  fill(user, "cash-account-balance", QStringLiteral("12000"));
  user.press(QStringLiteral("Save"));
  // The message confirms the save and the total is waited for on its own, since the two need not
  // reach the screen in the same turn of the event loop.
  user.waitUntil([&] { return user.shows(QStringLiteral("Cash account saved.")); },
                 QStringLiteral("the saved message"));
  user.waitUntil([&] { return user.shows(QStringLiteral("$12K")); }, QStringLiteral("the total of $12K"));

  user.click(keyed<QPushButton>(user, "current-financials-investments-add"));
  user.waitFor(QStringLiteral("Add Investment Account"));
  fill(user, "investment-account-name", QStringLiteral("Brokerage"));
  // This amount alone would round to $1.22M. Only together with the 12,000 in cash does it make
  // 1,234,000, shown as $1.23M, so the total below proves that both accounts count.
  fill(user, "investment-account-balance", QStringLiteral("1222000"));
  // The click gives the stock share's editor the keyboard focus. The retype after it sends its
  // keys to whatever has the focus, and replaces the value that is there.
  user.click(keyed<ui::PercentageCompositionField>(user, "investment-account-composition")->field("stock")->lineEdit());
  user.retype(QStringLiteral("60"));
  user.press(QStringLiteral("Save"));
  user.waitUntil([&] { return user.shows(QStringLiteral("Investment account saved.")); },
                 QStringLiteral("the saved message"));
  // 12,000 and 1,222,000.
  user.waitUntil([&] { return user.shows(QStringLiteral("$1.23M")); }, QStringLiteral("the total of $1.23M"));
  EXPECT_FALSE(user.shows(QStringLiteral("Shared starting snapshot")));
  // The total spans both cards, but the investments card lists its own account only, so the cash
  // account must not add a row here.
  EXPECT_EQ(rowsOf(user, "current-financials-investments"), 1);

  // What was saved is still there after a restart.
  quit(user);
  // A restart is refused while the program still runs, so the end has to be waited for first.
  user.waitUntil([&] { return user.ended(); }, QStringLiteral("the program to end"));
  user.restart();
  openCurrentFinancials(user);
  user.waitUntil([&] { return user.shows(QStringLiteral("$1.23M")); }, QStringLiteral("the total after a restart"));
  // The log is read without its session lines, and a log that does not exist reads as empty, so an
  // empty string means that no error was recorded.
  EXPECT_EQ(user.errorLog(), QString());
}

// Follows a deletion from the row's menu through the confirmation, which names what the plans will
// lose, to the stored plans themselves.
TEST(FinancialsJourney, DeletingAnAccountThePlansUseRepairsEveryPlan) {
  Journey user(journeyDesktop());
  user.start();
  importExampleHousehold(user);
  openCurrentFinancials(user);
  user.waitUntil([&] { return rowsOf(user, "current-financials-investments") == 4; },
                 QStringLiteral("the household's four investment accounts"));

  // The IRA is the investment card's third row.
  auto* investments = keyed(user, "current-financials-investments");
  // The number in the name counts from 0, so 2 is the third row.
  QWidget* actions = investments->findChild<QWidget*>(QStringLiteral("row-actions-2"));
  ASSERT_NE(actions, nullptr);
  user.chooseFromMenuOf(actions, QStringLiteral("Delete"));
  user.waitFor(QStringLiteral("Delete Investment Account?"));
  EXPECT_TRUE(user.shows(QStringLiteral("Delete \"Sam traditional IRA\" from Current Financials?")));
  // The name is expected three times, as many as there are plans in the check below. The whole
  // sentence is matched, so a list that merged equal names into one would fail.
  EXPECT_TRUE(
      user.shows(QStringLiteral("Delete Roth conversions: Sam bridge-years conversion, Sam bridge-years "
                                "conversion, Sam bridge-years conversion.")));
  // Labels are matched whole and only inside the open dialog, so this finds the confirming button
  // and not the title that begins with the same word.
  user.press(QStringLiteral("Delete"));
  user.waitUntil([&] { return user.shows(QStringLiteral("Investment Account deleted.")); },
                 QStringLiteral("the deleted message"));
  user.waitUntil([&] { return rowsOf(user, "current-financials-investments") == 3; },
                 QStringLiteral("the IRA gone from the accounts"));

  // The repair is checked in the app's state, because this page lists accounts and not the
  // conversions of each plan.
  const auto plans = user.state().read(app::plansProvider);
  ASSERT_TRUE(plans.hasValue());
  // Without the count, an empty list of plans would pass the loop below with nothing checked.
  ASSERT_EQ(plans.value().size(), 3u);
  for (const auto& plan : plans.value()) EXPECT_TRUE(plan->rothConversionStrategies.empty()) << plan->name;
  EXPECT_EQ(user.errorLog(), QString());
}

// Scrolled down to the investment accounts, the user opens the last one from its row and changes
// its balance, then deletes the one above it: the same table shows each change, the keyboard
// stays in it on that account, and the page stays where it was scrolled to.
TEST(FinancialsJourney, AChangedAccountKeepsItsTableItsRowAndThePageScroll) {
  Journey user(journeyDesktop());
  user.start();
  importExampleHousehold(user);
  openCurrentFinancials(user);
  user.waitUntil([&] { return rowsOf(user, "current-financials-investments") == 4; },
                 QStringLiteral("the household's four investment accounts"));
  // The pointer turns null if the table is destroyed, so the waits below that test it fail on a
  // rebuilt table instead of reading a dead one.
  const QPointer<ui::HoverableDataTable> table =
      keyed<ui::AccountCard>(user, "current-financials-investments")->table();
  ASSERT_NE(table, nullptr);
  QScrollArea* page = nullptr;
  // Climbs from the table to the nearest scroll area around it, which is the one that moves the
  // page.
  for (QWidget* above = table->parentWidget(); above && !page; above = above->parentWidget()) {
    page = qobject_cast<QScrollArea*>(above);
  }
  ASSERT_NE(page, nullptr);
  QScrollBar* scroll = page->verticalScrollBar();
  user.wheel(page->viewport(), 2);
  user.waitUntil([&] { return scroll->value() > 0; }, QStringLiteral("the page scrolled down"));
  const int scrolled = scroll->value();
  // A scroll bar cuts its value down to its maximum when the content shrinks. With the page at 100
  // and rows 40 high, the maximum must be above 180; one row less leaves it above 140, so 100 can
  // still hold after the deletion.
  ASSERT_LT(scrolled + 2 * table->rowHeight(0), scroll->maximum()) << "a row less must not move the page";

  // Row 3 is the last of four; column 0 holds the name and column 2 the balance. The old balance
  // is kept as text so that any change to it can be noticed.
  const QString last = table->model()->index(3, 0).data().toString();
  const QString balance = table->model()->index(3, 2).data().toString();
  // An index's rectangle is given in the coordinates of the table's viewport, so the click goes to
  // the viewport and not to the table.
  user.click(table->viewport(), table->visualRect(table->model()->index(3, 0)).center());
  user.waitUntil([&] { return user.shows(QStringLiteral("Edit Investment Account: ") + last); },
                 QStringLiteral("the account's dialog"));
  fill(user, "investment-account-balance", QStringLiteral("12345"));
  user.press(QStringLiteral("Save"));
  user.waitUntil([&] { return user.shows(QStringLiteral("Investment account saved.")); },
                 QStringLiteral("the saved message"));
  user.waitUntil([&] { return table && table->model()->index(3, 2).data().toString() != balance; },
                 QStringLiteral("the new balance in the same table"));
  // Compares the objects themselves: a new table with the same rows would not do.
  EXPECT_EQ(keyed<ui::AccountCard>(user, "current-financials-investments")->table(), table.data());
  EXPECT_EQ(table->model()->index(3, 0).data().toString(), last);
  // The keyboard is back in the table once the dialog has gone.
  user.waitUntil([&] { return user.window().focusWidget() == table.data(); }, QStringLiteral("the focus in the table"));
  // Focus in the table is not enough; the current row must also still be the edited account.
  EXPECT_EQ(table->currentIndex().row(), 3);
  EXPECT_EQ(scroll->value(), scrolled);

  user.chooseFromMenuOf(table->findChild<QWidget*>(QStringLiteral("row-actions-2")), QStringLiteral("Delete"));
  user.waitFor(QStringLiteral("Delete Investment Account?"));
  user.press(QStringLiteral("Delete"));
  user.waitUntil([&] { return table && table->model()->rowCount() == 3; },
                 QStringLiteral("the account gone from the same table"));
  // The current row has to follow the account, which moves from row 3 to row 2 when the row above
  // it goes. A model reset would lose the current index, while a proper row removal shifts it.
  EXPECT_EQ(table->currentIndex().row(), 2);
  EXPECT_EQ(table->model()->index(2, 0).data().toString(), last);
  EXPECT_EQ(scroll->value(), scrolled);
  EXPECT_EQ(user.errorLog(), QString());
}

TEST(FinancialsJourney, TheShownBalancesAreRecordedForAnotherDay) {
  Journey user(journeyDesktop());
  user.start();
  importExampleHousehold(user);
  openCurrentFinancials(user);

  user.press(QStringLiteral("Save for another day"));
  user.waitFor(QStringLiteral("Calendar"));
  // A month back, as the calendar moves with Page Up.
  user.key(Qt::Key_PageUp);
  user.press(QStringLiteral("OK"));
  // Stepping back a month clips to the length of the shorter month: 31 March gives the last day of
  // February. The ISO form is what the dialog, the message and the stored point are all compared
  // with.
  const QString day = QDate::currentDate().addMonths(-1).toString(Qt::ISODate);
  user.waitFor(QStringLiteral("Save historical snapshot?"));
  EXPECT_TRUE(user.shows(QStringLiteral("This will create a snapshot for %1.").arg(day)));
  user.press(QStringLiteral("Save snapshot"));
  user.waitUntil([&] { return user.shows(QStringLiteral("Snapshot saved for %1.").arg(day)); },
                 QStringLiteral("the snapshot's message"));

  // Watched, as the History page watches it.
  const auto watching = user.state().listen(app::financialHistoryProvider, [](auto&&, auto&&) {});
  // Kept outside the condition so that the result of the last poll can still be checked after the
  // wait.
  bool recorded = false;
  user.waitUntil(
      [&] {
        // The history may have no value yet, which counts as not recorded and lets the wait go on.
        // Once it has one, a single point with the day is enough, wherever it stands in the list.
        const auto history = user.state().read(app::financialHistoryProvider);
        if (!history.hasValue()) return false;
        for (const auto& point : history.value()) recorded = recorded || point.day == day.toStdString();
        return recorded;
      },
      QStringLiteral("the day in the recorded history"));
  EXPECT_TRUE(recorded);
  EXPECT_EQ(user.errorLog(), QString());
}

}  // namespace
}  // namespace kestrova::runner::journeys
