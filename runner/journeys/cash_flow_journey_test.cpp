// Incomes and expenses of a plan, as a user keeps them on the Income & Expenses tab: added,
// changed and deleted through the item dialog, kept in the plan's draft until the plan is saved,
// and there again at the next start.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "app/reactive/provider_container.h"
#include "app/state/plans/plan_review_provider.h"
#include "app/state/plans/plan_selection.h"
#include "runner/journeys/journey.h"
#include "runner/journeys/journey_desktop.h"
#include "runner/journeys/plan_steps.h"

namespace kestrova::runner::journeys {
namespace {

const QString unsavedChanges = QStringLiteral("Unsaved Changes");

// Takes any range of pointers to items with a name, none of them null. The order is kept, so
// back() is the last item in the plan's list; callers must not ask for it when the list is empty.
std::vector<std::string> namesOf(const auto& items) {
  std::vector<std::string> names;
  for (const auto& item : items) names.push_back(item->name);
  return names;
}

// What the projection's verdict says: how long the money lasts and what is left at the end.
QStringList projectionVerdict(Journey& user) {
  QStringList texts;
  // The search also reaches verdicts on hidden pages, which are skipped. An empty result therefore
  // means that no verdict is on screen, and the wait after the edits relies on that.
  for (QWidget* verdict : user.window().findChildren<QWidget*>(QStringLiteral("projection-verdict"))) {
    if (!verdict->isVisible()) continue;
    for (const QLabel* label : verdict->findChildren<QLabel*>()) texts << label->text();
  }
  return texts;
}

// The "Actions" button of the row that shows `name` in the table of the section `key`; null
// while there is none.
QWidget* rowActionsOrNull(Journey& user, const QString& key, const QString& name) {
  QWidget* section = user.window().findChild<QWidget*>(key);
  if (!section) return nullptr;
  for (QTableView* table : section->findChildren<QTableView*>()) {
    // A hidden table may list the same name, but its button could not be clicked.
    if (!table->isVisible()) continue;
    for (int row = 0; row < table->model()->rowCount(); ++row) {
      // The name is compared with the text of the first column, and the first match wins, so a
      // name used twice finds the upper row.
      if (table->model()->index(row, 0).data().toString() == name) {
        // The button is found by its row number, \"row-actions-2\" for the third row. The result
        // is null if the model has the row but the button does not exist yet, which the caller
        // treats as a row still to come.
        return table->findChild<QWidget*>(QStringLiteral("row-actions-%1").arg(row));
      }
    }
  }
  return nullptr;
}

// The condition stores the pointer while testing it, so the button returned is the one that ended
// the wait. Fetch it just before use: its name depends on the row number, which can change when
// items are added or deleted.
QWidget* rowActions(Journey& user, const QString& key, const QString& name) {
  QWidget* actions = nullptr;
  user.waitUntil([&] { return (actions = rowActionsOrNull(user, key, name)) != nullptr; },
                 QStringLiteral("the row \"%1\"").arg(name));
  return actions;
}

TEST(CashFlowJourney, IncomesAndExpensesAreKeptThroughTheItemDialogAndSurviveSaveAndRestart) {
  Journey user(journeyDesktop());
  user.start();
  importExampleHousehold(user);
  user.click(planTile(user, QStringLiteral("Reference plan")));
  user.waitUntil([&] { return user.shows(QStringLiteral("Year-by-Year Projection")); },
                 QStringLiteral("the projection"), 120'000);
  // Read before any edit, as the baseline that the recalculated projection must differ from.
  const QStringList projectionBefore = projectionVerdict(user);
  const engine::FinancialPlanPtr before = openDraft(user);

  addIncome(user, QStringLiteral("Consulting"), QStringLiteral("1000"));
  EXPECT_EQ(namesOf(openDraft(user)->incomes).back(), "Consulting");
  // The dialog takes the amount of one payment and the draft holds the yearly total: 26 payments
  // of 1000 make 26000. Both are whole numbers that a double holds exactly, so plain equality is
  // enough.
  EXPECT_EQ(openDraft(user)->incomes.back()->annualAmount, 26000.0);

  user.chooseFromMenuOf(rowActions(user, QStringLiteral("cash-flow-incomes"), QStringLiteral("Consulting")),
                        QStringLiteral("Edit"));
  user.waitUntil([&] { return user.shows(QStringLiteral("Edit Income: Consulting")); },
                 QStringLiteral("the income's dialog"));
  // Nothing has been changed in the dialog yet, so there is nothing to save; the new name below is
  // what enables the button.
  EXPECT_FALSE(saveButton(user, QStringLiteral("income-form"))->isEnabled());
  user.click(user.waitFor<QLineEdit>(QStringLiteral("Name")));
  user.retype(QStringLiteral("Consulting work"));
  saveItem(user, QStringLiteral("Income saved."));
  EXPECT_EQ(namesOf(openDraft(user)->incomes).back(), "Consulting work");
  // One more than at the start, not two: the edit replaced the income instead of adding a renamed
  // copy.
  EXPECT_EQ(openDraft(user)->incomes.size(), before->incomes.size() + 1);

  user.click(user.window().findChild<QWidget*>(QStringLiteral("cash-flow-expenses-add")));
  user.waitUntil([&] { return user.shows(QStringLiteral("Add Expense")); }, QStringLiteral("the expense dialog"));
  fillItem(user, QStringLiteral("expense-form"), QStringLiteral("Monthly amount"), QStringLiteral("Boat"),
           QStringLiteral("400"));
  saveItem(user, QStringLiteral("Expense saved."));
  // A second expense is added only to be deleted, so that Boat can show that the deletion took the
  // chosen row and no other.
  user.click(user.window().findChild<QWidget*>(QStringLiteral("cash-flow-expenses-add")));
  fillItem(user, QStringLiteral("expense-form"), QStringLiteral("Monthly amount"), QStringLiteral("Gym"),
           QStringLiteral("50"));
  saveItem(user, QStringLiteral("Expense saved."));
  user.chooseFromMenuOf(rowActions(user, QStringLiteral("cash-flow-expenses"), QStringLiteral("Gym")),
                        QStringLiteral("Delete"));
  user.waitUntil([&] { return user.shows(QStringLiteral("Expense deleted.")); }, QStringLiteral("the deletion"));
  const std::vector<std::string> expenses = namesOf(openDraft(user)->expenses);
  EXPECT_EQ(expenses.back(), "Boat");
  // The check on the last name alone would miss a Gym left further up the list.
  EXPECT_EQ(std::count(expenses.begin(), expenses.end(), "Gym"), 0);
  // Saving an item in its dialog changes only the draft, so the plan still counts as unsaved. The
  // question at quitting depends on this.
  EXPECT_TRUE(openPlanIsDirty(user));

  user.press(QStringLiteral("Projection"));
  // With an empty baseline, the first verdict to appear would count as a change and the wait below
  // would prove nothing.
  ASSERT_FALSE(projectionBefore.isEmpty());
  // Both halves are needed: while no verdict is visible the list is empty, which also differs from
  // the baseline.
  user.waitUntil([&] { return !projectionVerdict(user).isEmpty() && projectionVerdict(user) != projectionBefore; },
                 QStringLiteral("the projection of the new income"), 120'000);

  quit(user);
  // Quitting with a changed draft raises this question, and the program does not end until it is
  // answered. Save is what carries the edits over to the next start.
  answer(user, unsavedChanges, QStringLiteral("Save"));
  user.waitUntil([&] { return user.ended(); }, QStringLiteral("the program to end"));
  user.restart();
  user.click(planTile(user, QStringLiteral("Reference plan")));
  // The draft may still be null while the plan opens after the restart, so it is tested before its
  // incomes are read.
  user.waitUntil([&] { return openDraft(user) && namesOf(openDraft(user)->incomes).back() == "Consulting work"; },
                 QStringLiteral("the saved income after the restart"));
  EXPECT_EQ(namesOf(openDraft(user)->expenses).back(), "Boat");
  user.press(QStringLiteral("Income & Expenses"));
  // The returned button is not used; the wait inside is the check that the table, and not just the
  // draft, shows the income again.
  rowActions(user, QStringLiteral("cash-flow-incomes"), QStringLiteral("Consulting work"));
  EXPECT_EQ(user.errorLog(), QString());
}

}  // namespace
}  // namespace kestrova::runner::journeys
