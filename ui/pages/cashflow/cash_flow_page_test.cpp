/*
 * Drives the page through its real buttons, menus and dialogs, then checks the draft, the visible
 * cells and tiles, and the snack bar text. The fixture stores a plan, loads it through the
 * providers and puts the page in a shown window. Most checks after a change need runQueuedTurns
 * first, because the page catches up with the draft in a later turn. Two tests change the draft
 * behind an open editor to see what a late save does.
 */
#include "ui/pages/cashflow/cash_flow_page.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "app/state/core/state_test_support.h"
#include "app/state/financials/household_settings_save.h"
#include "app/state/plans/plan_dirty_provider.h"
#include "app/state/plans/plan_review_provider.h"
#include "app/state/plans/plans_provider.h"
#include "app/state/settings/global_settings_provider.h"
#include "ui/controls/layout_blocks.h"
#include "ui/controls/snack_bar.h"
#include "ui/dialogs/dialog_test_support.h"
#include "ui/editors/entry_table.h"
#include "ui/editors/form_test_support.h"
#include "ui/editors/plan_item_editor_dialog.h"
#include "ui/pages/cashflow/cash_flow_section.h"

namespace kestrova::ui {
namespace {

using app::testing::runQueuedTurns;
using engine::DateTime;
using engine::Frequency;

// One rent of 24,000 a year paid monthly and no incomes, so the expense table starts with a row
// and the income section starts empty.
engine::FinancialPlan storedPlan() {
  engine::FinancialPlan plan =
      engine::FinancialPlan::empty("plan-1", "Plan", DateTime::utc(2026, 1, 1), DateTime::utc(2060, 12, 31));
  plan.expenses = {std::make_shared<const engine::Expense>(engine::ExpenseParams{
      .flow = {.id = "rent", .name = "Rent", .annualAmount = 24000, .frequency = Frequency::monthly},
      .type = engine::ExpenseType::rent})};
  return plan;
}

class CashFlowPageTest : public app::testing::StateTest {
 protected:
  void SetUp() override {
    // The plan has to be in storage before the reload below, which reads it from there.
    storePlan(storedPlan());
    screens_.push_back(container->listen(app::plansProvider, [](auto&&, auto&&) {}));
    run(container->notifier(app::plansProvider)->reloadFromStorage());
    run(app::saveHouseholdSettings(*container, {.userContext = testing::householdOf(1)}, {}));
    // The subscription is kept in `screens_`, so the review stays listened to for the whole test,
    // as it would be with a screen open.
    screens_.push_back(container->listen(app::planReviewProvider("plan-1"), [](auto&&, auto&&) {}));
    settled(app::planReviewProvider("plan-1"));
    window_.resize(1100, 800);
    // Shares the window with the page; its text shows what the user was told.
    snacks_ = new SnackBarHost(&window_);
    page_ = new CashFlowPage(*container, "plan-1", &window_);
    page_->resize(1100, 800);
    window_.show();
    runQueuedTurns();
  }

  engine::FinancialPlanPtr draft() { return container->read(app::draftPlanProvider("plan-1")); }
  QDialog* dialog() { return testing::modalDialog(QString::fromUtf8(planItemEditorDialogKey)); }
  // A section without a table gives an empty string, so the comparison fails instead of
  // dereferencing null.
  QString tableCell(CashFlowSection* section, int row, int column) {
    HoverableDataTable* table = section->entries()->table();
    return table ? table->model()->index(row, column).data().toString() : QString();
  }

  // Declared before `window_`, so destroyed after it: the window and the page inside it go first,
  // while the subscriptions still stand.
  std::vector<app::reactive::Subscription> screens_;
  QWidget window_;
  SnackBarHost* snacks_;
  CashFlowPage* page_;
};

TEST_F(CashFlowPageTest, AnAddedIncomeShowsInTheTableAndTheTilesAndMakesThePlanDirty) {
  EXPECT_TRUE(page_->shown()->incomes.empty());
  EXPECT_FALSE(page_->incomes()->entries()->isVisible());
  QTest::mouseClick(page_->incomes()->addButton(), Qt::LeftButton);
  QDialog* editor = dialog();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->windowTitle(), QStringLiteral("Add Income"));
  testing::retype(*editor, "income-name-field", QStringLiteral("Salary"));
  testing::choose(*editor, "income-frequency-field", Frequency::annual);
  testing::retype(*editor, "income-amount-field", QStringLiteral("90000"));
  QTest::mouseClick(testing::buttonOf(*editor, QStringLiteral("income-form-save")), Qt::LeftButton);
  // The wait covers the dialog's closing; the queued turns after it let the page sync with the new
  // draft.
  EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
  runQueuedTurns();

  ASSERT_EQ(draft()->incomes.size(), 1u);
  EXPECT_EQ(draft()->incomes[0]->annualAmount, 90000.0);
  EXPECT_TRUE(container->read(app::planDirtyProvider));
  EXPECT_EQ(tableCell(page_->incomes(), 0, 0), QStringLiteral("Salary"));
  // Column 2 is the amount. An annual item shows just its yearly figure, while the tile shortens
  // the same 90,000 to "$90K".
  EXPECT_EQ(tableCell(page_->incomes(), 0, 2), QStringLiteral("$90,000/yr"));
  EXPECT_EQ(page_->findChild<MetricTile*>(QStringLiteral("cash-flow-annual-income"))->value()->text(),
            QStringLiteral("$90K"));
  EXPECT_EQ(snacks_->text(), QStringLiteral("Income saved."));
}

TEST_F(CashFlowPageTest, ARowOpensItsEditorTitledWithItsName) {
  HoverableDataTable* table = page_->expenses()->entries()->table();
  ASSERT_NE(table, nullptr);
  // The first action of a row's menu edits; the second, used by the deletion test, deletes.
  table->actionsMenu(0)->actions()[0]->trigger();
  QDialog* editor = dialog();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->windowTitle(), QStringLiteral("Edit Expense: Rent"));
  // Closed without a save, the draft is as it was and nothing is said.
  QTest::keyClick(editor, Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
  EXPECT_FALSE(container->read(app::planDirtyProvider));
  EXPECT_EQ(snacks_->text(), QString());
}

TEST_F(CashFlowPageTest, DeletingARowTakesItOutOfTheDraftAtOnce) {
  // No dialog is answered here: the trigger alone removes the item, and the queued turns are for
  // the page to follow.
  page_->expenses()->entries()->table()->actionsMenu(0)->actions()[1]->trigger();
  runQueuedTurns();
  EXPECT_TRUE(draft()->expenses.empty());
  EXPECT_TRUE(page_->shown()->expenses.empty());
  EXPECT_EQ(snacks_->text(), QStringLiteral("Expense deleted."));
}

// Amounts line up on the right, however much text they carry; names, types and dates read from
// the left.
TEST_F(CashFlowPageTest, AmountsLineUpOnTheRightAndTheRestOnTheLeft) {
  HoverableDataTable* table = page_->expenses()->entries()->table();
  ASSERT_NE(table, nullptr);
  // Drops the vertical flags, so that only the horizontal alignment is compared.
  const auto alignment = [](const QVariant& value) { return value.value<Qt::Alignment>() & Qt::AlignHorizontal_Mask; };
  for (int column = 0; column < table->dataColumnCount(); ++column) {
    const QString label = table->model()->headerData(column, Qt::Horizontal).toString();
    const Qt::Alignment expected = label == QStringLiteral("Amount") ? Qt::AlignRight : Qt::AlignLeft;
    EXPECT_EQ(alignment(table->model()->index(0, column).data(Qt::TextAlignmentRole)), expected) << label.toStdString();
    EXPECT_EQ(alignment(table->model()->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole)), expected)
        << label.toStdString();
  }
  // 24,000 a year paid monthly is 24,000 / 12 = 2,000 a payment; the cell carries both figures.
  EXPECT_EQ(tableCell(page_->expenses(), 0, 2), QStringLiteral("$2,000 Monthly · $24,000/yr"));
}

// The editor checked its links against the plan it opened with; when the draft changed behind
// it so that the plan no longer resolves, the save cannot go in, and the user is told so instead
// of the dialog closing on nothing.
TEST_F(CashFlowPageTest, ASaveThatFailsAfterTheDialogClosedIsToldAndLeavesTheDraft) {
  page_->editExpense(std::string("rent"));
  QDialog* editor = dialog();
  ASSERT_NE(editor, nullptr);
  // An income that ends at the retirement of a user the household does not have. The expense being
  // edited is sound; this other item is what makes its save fail.
  const auto orphan = std::make_shared<const engine::Income>(engine::IncomeParams{
      .flow = {
          .id = "old", .name = "Old job", .annualAmount = 1, .endAnchor = engine::RetirementAnchor{.userId = "gone"}}});
  const engine::FinancialPlanPtr changed =
      std::make_shared<const engine::FinancialPlan>(draft()->copyWith({.incomes = std::vector{orphan}}));
  // Goes straight to the notifier and so into the draft unresolved. Anchors are resolved in the
  // page's upsert, which meets the orphan when it reads the draft again.
  container->notifier(app::draftPlanProvider("plan-1"))->update(changed);
  testing::retype(*editor, "expense-amount-field", QStringLiteral("2500"));
  QTest::mouseClick(testing::buttonOf(*editor, QStringLiteral("expense-form-save")), Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
  runQueuedTurns();
  // Compares pointers: the draft must be the very plan put in above, not an equal copy written by
  // the failed save.
  EXPECT_EQ(draft(), changed);
  EXPECT_EQ(snacks_->text(), QStringLiteral("Unable to save the expense. Please try again."));
}

// An edit of an item that left the draft while its dialog was open puts nothing back, yet the
// save goes through as the user asked.
TEST_F(CashFlowPageTest, AnEditOfAnItemDeletedMeanwhileAddsNothingBack) {
  page_->editExpense(std::string("rent"));
  QDialog* editor = dialog();
  ASSERT_NE(editor, nullptr);
  // Empties the expenses while the editor still holds the rent. The save then runs as an edit, and
  // WhenMissing::keepList leaves the list as it is where an append would bring the rent back.
  container->notifier(app::draftPlanProvider("plan-1"))
      ->update(std::make_shared<const engine::FinancialPlan>(
          draft()->copyWith({.expenses = std::vector<engine::ExpensePtr>{}})));
  testing::retype(*editor, "expense-amount-field", QStringLiteral("2500"));
  QTest::mouseClick(testing::buttonOf(*editor, QStringLiteral("expense-form-save")), Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
  runQueuedTurns();
  EXPECT_TRUE(draft()->expenses.empty());
  EXPECT_EQ(snacks_->text(), QStringLiteral("Expense saved."));
}

}  // namespace
}  // namespace kestrova::ui
