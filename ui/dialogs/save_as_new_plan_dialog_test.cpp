/*
 * Tests the name check by itself and then through the real dialog. The dialog tests share one
 * pattern: start the task, find the dialog and its controls under the parent by object name, drive
 * them directly, and wait for the task last. That order works because askForName has built the
 * dialog by the time it returns.
 */
#include "ui/dialogs/save_as_new_plan_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/state/core/state_test_support.h"

namespace kestrova::ui {
namespace {

// A suite of its own for the test that needs the fixture's container; googletest does not let TEST
// and TEST_F share a suite name.
class SaveAsNewPlanQuestionTest : public app::testing::StateTest {};

TEST(SaveAsNewPlanTest, NamesMustBeGivenAndNewInAnyLetterCase) {
  // The second name is padded to show that listed names are trimmed before they are compared.
  const QStringList existing{"Early Retirement", "  Work longer  "};
  const std::pair<const char*, const char*> cases[] = {
      {"", "Plan name is required"},
      {"early retirement", "A plan named \"early retirement\" already exists"},
      {"WORK LONGER", "A plan named \"WORK LONGER\" already exists"},
      {"Early Retirement (Copy)", ""},
  };
  // The name is added to the failure message, since the cases share one line.
  for (const auto& [name, error] : cases) EXPECT_EQ(validateNewPlanName(name, existing).toStdString(), error) << name;
}

TEST(SaveAsNewPlanTest, TheDialogKeepsAnInvalidNameAndAnswersTheTrimmedOne) {
  NameQuestion question{
      .key = QStringLiteral("save-as-new-plan-dialog"),
      .title = QStringLiteral("Save as new plan"),
      .fieldLabel = QStringLiteral("New plan name"),
      .initialText = QStringLiteral("Early Retirement"),
      .confirmButton = QStringLiteral("Save as new"),
      .fieldKey = QStringLiteral("save-as-new-plan-name-field"),
      .confirmKey = QStringLiteral("save-as-new-plan-confirm-button"),
      .validate = [](const QString& name) { return validateNewPlanName(name, {"Early Retirement"}); }};
  QWidget parent;
  // The task is still pending here; the dialog already exists as a child of the parent.
  auto task = askForName(&parent, question);
  auto* dialog = parent.findChild<QDialog*>("save-as-new-plan-dialog");
  ASSERT_NE(dialog, nullptr);
  auto* field = dialog->findChild<QLineEdit*>("save-as-new-plan-name-field");
  auto* error = dialog->findChild<QLabel*>("save-as-new-plan-dialog-error");
  auto* confirm = dialog->findChild<QPushButton*>("save-as-new-plan-confirm-button");
  ASSERT_NE(field, nullptr);
  ASSERT_NE(confirm, nullptr);
  // The field still holds its initial text, which no edit has checked, so this click is what
  // brings up the error and keeps the dialog open.
  confirm->click();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(error->text(), "A plan named \"Early Retirement\" already exists");
  // Three spaces trim to an empty name. The error changes with the edit alone, without a click,
  // because textChanged is delivered directly.
  field->setText("   ");
  EXPECT_EQ(error->text(), "Plan name is required");
  // Trimmed for the check and again for the answer, so the spaces around "Retire at 60" are gone
  // from the result.
  field->setText("  Retire at 60 ");
  confirm->click();
  // Runs the event loop until the task has finished, so the dialog must have been confirmed by now
  // or the wait would not end.
  EXPECT_EQ(QCoro::waitFor(std::move(task)), std::optional<QString>("Retire at 60"));
}

// The app's question names its field and confirm button as the draft band's own controls.
TEST_F(SaveAsNewPlanQuestionTest, TheFieldAndTheConfirmButtonCarryTheirOwnKeys) {
  QWidget parent;
  auto task = askSaveDraftAsNewPlanName(&parent, *container, QStringLiteral("Early Retirement"), askForName);
  auto* dialog = parent.findChild<QDialog*>("save-as-new-plan-dialog");
  ASSERT_NE(dialog, nullptr);
  auto* field = dialog->findChild<QLineEdit*>("save-as-new-plan-name-field");
  ASSERT_NE(field, nullptr);
  // The suggestion is the draft's name with the copy suffix added.
  EXPECT_EQ(field->text(), "Early Retirement (Copy)");
  auto* confirm = dialog->findChild<QPushButton*>("save-as-new-plan-confirm-button");
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(confirm->text(), "Save as new");
  // Confirmed unedited: the suggestion passes the check because no plan of that name is listed.
  confirm->click();
  EXPECT_EQ(QCoro::waitFor(std::move(task)), std::optional<QString>("Early Retirement (Copy)"));
}

// A longer name would make a backup of the plan unreadable.
TEST(SaveAsNewPlanTest, TheNameStopsAtTheLengthABackupTakes) {
  // Has no check, so nothing but the field's own limit can shorten or refuse the name. It also
  // leaves out both control keys, which makes the confirm button "long-name-dialog-confirm".
  NameQuestion question{.key = QStringLiteral("long-name-dialog"),
                        .title = QStringLiteral("Save as new plan"),
                        .fieldLabel = QStringLiteral("New plan name"),
                        .initialText = QString(250, QLatin1Char('n')),
                        .confirmButton = QStringLiteral("Save as new")};
  QWidget parent;
  auto task = askForName(&parent, question);
  auto* dialog = parent.findChild<QDialog*>("long-name-dialog");
  ASSERT_NE(dialog, nullptr);
  dialog->findChild<QPushButton*>("long-name-dialog-confirm")->click();
  // 250 characters went in and the first 200 come back.
  EXPECT_EQ(QCoro::waitFor(std::move(task)), std::optional<QString>(QString(200, QLatin1Char('n'))));
}

}  // namespace
}  // namespace kestrova::ui
