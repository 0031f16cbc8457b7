/*
 * Checks that a dialog's answer reaches the code awaiting it, whichever way the dialog ends. The
 * first two tests drive askDialog with the small FieldDialog; the table test opens the app's own
 * dialogs through the functions their callers use. There each case pairs a way to open with a user
 * action: the loop opens the dialog over a fresh parent, finds it, acts on it, waits for the task
 * to end and compares the answer as text. The described wrapper and the describe overloads turn
 * the different answer types into that text.
 */
#include "ui/dialogs/dialog_answer.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "app/data/backup/backup_file_type.h"
#include "app/state/core/state_test_support.h"
#include "ui/dialogs/backup_dialogs.h"
#include "ui/dialogs/backup_file_dialogs.h"
#include "ui/dialogs/create_plan_dialog.h"
#include "ui/dialogs/dialog_asker.h"
#include "ui/dialogs/dialog_test_support.h"
#include "ui/dialogs/income_choice_dialog.h"
#include "ui/dialogs/name_dialog.h"

namespace kestrova::ui {
namespace {

using testing::Awaited;
using testing::modalDialog;
using testing::press;
using testing::type;

// A dialog with one field, answering the field's text and the result code it finished with.
struct FieldDialog {
  // Declared first, because the dialog below is built with it as parent. It also owns the dialog,
  // and the QPointer turns null when the dialog is deleted.
  std::unique_ptr<QWidget> parent = std::make_unique<QWidget>();
  QPointer<QDialog> dialog = new QDialog(parent.get());
  QLineEdit* field = new QLineEdit(QStringLiteral("typed"), dialog);
  // Counts the runs of the reader, so a test can tell an answer read once from one read twice or
  // not at all.
  int readings = 0;

  // The reader captures `this`, so the struct must stay in place until the dialog has finished.
  // Accepting gives "typed 1": the field's text, a space and the value of QDialog::Accepted.
  QCoro::Task<std::optional<QString>> ask() {
    return askDialog<QString>(dialog, [this](int result) -> std::optional<QString> {
      ++readings;
      return field->text() + QStringLiteral(" ") + QString::number(result);
    });
  }
};

// The reader must run once, while the field still exists, and the dialog must be deleted
// afterwards with or without WA_DeleteOnClose.
TEST(DialogAnswerTest, TheAnswerIsReadAsTheDialogFinishesAndTheDialogGoesAfter) {
  struct Case {
    const char* name;
    bool deleteOnClose;
    std::function<void(QDialog&)> finish;
    QString answer;
  };
  // accept() finishes with 1 and reject() with 0; done(4) shows that other codes pass through
  // unchanged. Escape and closing the window count as a reject.
  const Case cases[] = {
      {"accepted", false, [](QDialog& d) { d.accept(); }, "typed 1"},
      {"rejected", false, [](QDialog& d) { d.reject(); }, "typed 0"},
      {"own result code", false, [](QDialog& d) { d.done(4); }, "typed 4"},
      {"Escape", false, [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, "typed 0"},
      {"window closed", false, [](QDialog& d) { d.close(); }, "typed 0"},
      // Deleted on close: the dialog is gone before the awaiting code runs again.
      {"accepted, deleted on close", true, [](QDialog& d) { d.accept(); }, "typed 1"},
      {"closed, deleted on close", true, [](QDialog& d) { d.close(); }, "typed 0"},
  };
  for (const Case& c : cases) {
    FieldDialog f;
    f.dialog->setAttribute(Qt::WA_DeleteOnClose, c.deleteOnClose);
    // A QCoro task runs at once up to its first wait, so the dialog is already open on the next
    // line.
    Awaited answer(f.ask());
    ASSERT_TRUE(f.dialog->isVisible()) << c.name;
    EXPECT_EQ(f.dialog->windowModality(), Qt::WindowModal) << c.name;
    c.finish(*f.dialog);
    ASSERT_TRUE(answer.endsWithin()) << c.name;
    EXPECT_EQ(answer.value(), c.answer) << c.name;
    EXPECT_EQ(f.readings, 1) << c.name;
    // deleteLater() only posts an event, so the deferred deletions are carried out here before the
    // QPointer is tested.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f.dialog.isNull()) << c.name;
  }
}

TEST(DialogAnswerTest, ADialogWhoseParentClosesIsDismissed) {
  FieldDialog f;
  Awaited answer(f.ask());
  // Destroying the parent deletes its child dialog. The destroyed signal ends the wait, so the
  // answer stays none and the reader is expected not to run.
  f.parent.reset();
  ASSERT_TRUE(answer.endsWithin());
  EXPECT_EQ(answer.value(), std::nullopt);
  EXPECT_EQ(f.readings, 0);
}

// Each dialog of the app, opened as its caller opens it and answered with the mouse and the
// keyboard; the answer the caller gets is written as text ("none" for no answer).
class RealDialogsTest : public app::testing::StateTest {};

QString describe(const std::optional<int>& answer) {
  return answer ? QString::number(*answer) : "none";
}
// An empty string stays empty here, so a dialog accepted with a blank field can be told from one
// without an answer.
QString describe(const std::optional<QString>& answer) {
  return answer.value_or("none");
}
QString describe(bool answer) {
  return answer ? "yes" : "no";
}
QString describe(const std::optional<ExportProtection>& answer) {
  if (!answer) return "none";
  return answer->password ? "password " + *answer->password : "no password";
}
QString describe(const std::optional<std::vector<std::string>>& answer) {
  if (!answer) return "none";
  QStringList ids;
  for (const std::string& id : *answer) ids.push_back(QString::fromStdString(id));
  return ids.join(" ");
}
// Leaves out the folder, which is a temporary one with a new path on each run.
QString describe(const std::optional<std::filesystem::path>& answer) {
  return answer ? QString::fromStdString(answer->filename().string()) : "none";
}

// Brings tasks of different answer types to one type, which lets a single table hold them. The
// task is taken by value so that it lives in this coroutine's frame until it ends.
template <typename T>
QCoro::Task<QString> described(QCoro::Task<T> task) {
  const T answer = co_await std::move(task);
  co_return describe(answer);
}

// What the user does in the open dialog; `parent` is the window it was opened over.
using UserAction = std::function<void(QDialog* dialog, std::unique_ptr<QWidget>& parent)>;

UserAction pressing(const QString& label) {
  return [label](QDialog* dialog, std::unique_ptr<QWidget>&) { press(dialog, label); };
}
// Types the same text into each field, which also serves a password and its confirmation. The
// captures are copies, since the action runs after this function has returned.
UserAction typingThenPressing(QStringList fields, QString text, QString label) {
  return [=](QDialog* dialog, std::unique_ptr<QWidget>&) {
    for (const QString& field : fields) type(dialog, field, text);
    press(dialog, label);
  };
}
UserAction typingThenEnter(QString field, QString text) {
  return [=](QDialog* dialog, std::unique_ptr<QWidget>&) {
    type(dialog, field, text);
    QTest::keyClick(dialog->findChild<QLineEdit*>(field), Qt::Key_Return);
  };
}
UserAction key(Qt::Key pressed) {
  return [pressed](QDialog* dialog, std::unique_ptr<QWidget>&) { QTest::keyClick(dialog, pressed); };
}
// Gives the focus to the buttons with those labels in turn and presses Enter on the last one;
// a dialog that Enter leaves open is cancelled after.
UserAction enterAfterFocusing(QStringList labels) {
  return [=](QDialog* dialog, std::unique_ptr<QWidget>&) {
    // A widget gets the keyboard focus only in the active window, so the window is activated
    // first.
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    QPushButton* focused = nullptr;
    for (const QString& label : labels) {
      for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == label) focused = button;
      }
      ASSERT_NE(focused, nullptr) << label.toStdString();
      focused->setFocus(Qt::TabFocusReason);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Without this the dialog would stay open and the awaited answer would not come.
    if (dialog->isVisible()) press(dialog, "Cancel");
  };
}
// Presses Enter in the field with that key; a dialog that Enter leaves open is cancelled after.
UserAction enterInField(QString field) {
  return [=](QDialog* dialog, std::unique_ptr<QWidget>&) {
    QTest::keyClick(dialog->findChild<QLineEdit*>(field), Qt::Key_Return);
    if (dialog->isVisible()) press(dialog, "Cancel");
  };
}
// Resets the test loop's own pointer through the reference, and the dialog goes with its parent,
// so the dialog pointer must not be used after this action.
UserAction closingTheParent() {
  return [](QDialog*, std::unique_ptr<QWidget>& parent) { parent.reset(); };
}

TEST_F(RealDialogsTest, EveryAnswerReachesTheCaller) {
  // The expected answer to a question is the index of the button pressed, so "Save" gives 2; as
  // the filled button it is also the one Enter is expected to press.
  const DialogQuestion question{.key = "unsaved-plan-dialog",
                                .title = "Unsaved Changes",
                                .buttons = {"Cancel", "Discard", "Save"},
                                .filledButton = 2};
  // The initial text is the answer when nothing was typed: the cases that press Enter with the
  // focus on "Cancel" expect "Plan a (Copy)".
  const NameQuestion nameQuestion{.key = "duplicate-plan-dialog",
                                  .title = "Duplicate Plan",
                                  .fieldLabel = "Plan name",
                                  .initialText = "Plan a (Copy)",
                                  .confirmButton = "Duplicate"};
  const app::ImportBackupSelection selection{
      .path = "/tmp/kestrova-backup.json",
      .envelope = {.currentFinancialState = engine::CurrentFinancialState::empty(engine::DateTime::utc(2031, 1, 1))}};
  QTemporaryDir folder;
  using Open = std::function<QCoro::Task<QString>(QWidget*)>;
  // The openers may capture locals of the test by reference, because each task is opened and
  // awaited within the test.
  const Open ask = [&](QWidget* parent) { return described(askWithDialog(parent, question)); };
  const Open askName = [&](QWidget* parent) { return described(askForName(parent, nameQuestion)); };
  const Open askNewPlan = [&](QWidget* parent) { return described(askForNewPlan(parent, *container)); };
  const Open askProtection = [](QWidget* parent) { return described(askExportProtection(parent)); };
  const Open askPassword = [](QWidget* parent) { return described(askImportPassword(parent, false)); };
  // A plain bool has no state for a missing answer, so "Cancel", Escape and a closed parent are
  // all expected as "no".
  const Open askImport = [&](QWidget* parent) { return described(confirmImport(parent, selection, false)); };
  const auto income = [](const std::string& id) {
    return std::make_shared<const engine::Income>(engine::IncomeParams{.flow = {.id = id, .name = id}});
  };
  const IncomeChoiceQuestion incomeQuestion{
      .key = "link-incomes", .title = "Link Incomes", .rowKeyPrefix = "link-income-", .confirmButton = "Link"};
  // No case changes the selection, so "job rent" means that both incomes are expected to be chosen
  // from the start.
  const Open askIncomes = [&](QWidget* parent) {
    return described(askToChooseIncomes(parent, incomeQuestion, {income("job"), income("rent")}));
  };
  const Open askSavePath = [](QWidget* parent) {
    // The BackupFileDialogs object is a temporary that is gone before the panel is answered. The
    // task does not need it, because pickSavePath passes on only the panel.
    return described(BackupFileDialogs(parent).pickSavePath(app::backupFileType(), "kestrova-backup.json"));
  };
  // Set rather than typed: typing a path opens the panel's completion list over it.
  const UserAction savingIntoTheFolder = [&](QDialog* dialog, std::unique_ptr<QWidget>&) {
    // fileNameEdit is the object name of the name field in Qt's own file panel, so this lookup
    // relies on that panel and not on a native one.
    dialog->findChild<QLineEdit*>("fileNameEdit")->setText(folder.filePath("chosen.json"));
    QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save), Qt::LeftButton);
  };
  struct Case {
    const char* name;
    Open open;
    QString dialog;
    UserAction act;
    QString answer;
  };
  // The last column is the text from describe. For example, "  Retire early " typed into the name
  // dialog is expected back as "Retire early", and a new plan accepted with an untouched field
  // gives an empty text, not "none".
  const Case cases[] = {
      {"question: first button", ask, "unsaved-plan-dialog", pressing("Cancel"), "0"},
      {"question: second button", ask, "unsaved-plan-dialog", pressing("Discard"), "1"},
      {"question: filled button", ask, "unsaved-plan-dialog", pressing("Save"), "2"},
      {"question: Enter", ask, "unsaved-plan-dialog", key(Qt::Key_Return), "2"},
      {"question: Escape", ask, "unsaved-plan-dialog", key(Qt::Key_Escape), "none"},
      {"question: parent closed", ask, "unsaved-plan-dialog", closingTheParent(), "none"},
      {"name: confirm", askName, "duplicate-plan-dialog",
       typingThenPressing({"duplicate-plan-dialog-name"}, "  Retire early ", "Duplicate"), "Retire early"},
      {"name: Enter", askName, "duplicate-plan-dialog", typingThenEnter("duplicate-plan-dialog-name", "Retire early"),
       "Retire early"},
      {"name: cancel", askName, "duplicate-plan-dialog", pressing("Cancel"), "none"},
      {"name: parent closed", askName, "duplicate-plan-dialog", closingTheParent(), "none"},
      {"new plan: create", askNewPlan, "create-plan-dialog",
       typingThenPressing({"create-plan-name"}, " Retire early ", "Create"), "Retire early"},
      {"new plan: Enter", askNewPlan, "create-plan-dialog", typingThenEnter("create-plan-name", "Retire early"),
       "Retire early"},
      {"new plan: cancel", askNewPlan, "create-plan-dialog", pressing("Cancel"), "none"},
      {"new plan: parent closed", askNewPlan, "create-plan-dialog", closingTheParent(), "none"},
      {"protection: cancel", askProtection, "export-protection", pressing("Cancel"), "none"},
      {"protection: without", askProtection, "export-protection", pressing("Export without password"), "no password"},
      {"protection: with", askProtection, "export-protection",
       typingThenPressing({"export-password", "export-password-confirm"}, "s3cret", "Export with password"),
       "password s3cret"},
      {"protection: parent closed", askProtection, "export-protection", closingTheParent(), "none"},
      {"password: unlock", askPassword, "import-password-dialog",
       typingThenPressing({"import-password"}, "s3cret", "Unlock"), "s3cret"},
      {"password: cancel", askPassword, "import-password-dialog", pressing("Cancel"), "none"},
      {"password: parent closed", askPassword, "import-password-dialog", closingTheParent(), "none"},
      {"import: import", askImport, "import-confirmation", pressing("Import"), "yes"},
      {"import: cancel", askImport, "import-confirmation", pressing("Cancel"), "no"},
      {"import: parent closed", askImport, "import-confirmation", closingTheParent(), "no"},
      {"incomes: confirm", askIncomes, "link-incomes", pressing("Link"), "job rent"},
      {"incomes: cancel", askIncomes, "link-incomes", pressing("Cancel"), "none"},
      {"incomes: Escape", askIncomes, "link-incomes", key(Qt::Key_Escape), "none"},
      // Enter presses the confirming button where the row has one, even with the focus on
      // Cancel, and after the focus has been on the confirming button and left it.
      {"name: Enter on Cancel", askName, "duplicate-plan-dialog", enterAfterFocusing({"Cancel"}), "Plan a (Copy)"},
      {"name: Enter after Duplicate", askName, "duplicate-plan-dialog", enterAfterFocusing({"Duplicate", "Cancel"}),
       "Plan a (Copy)"},
      {"new plan: Enter on Cancel", askNewPlan, "create-plan-dialog", enterAfterFocusing({"Cancel"}), ""},
      {"new plan: Enter after Create", askNewPlan, "create-plan-dialog", enterAfterFocusing({"Create", "Cancel"}), ""},
      {"incomes: Enter on Cancel", askIncomes, "link-incomes", enterAfterFocusing({"Cancel"}), "job rent"},
      {"incomes: Enter after Link", askIncomes, "link-incomes", enterAfterFocusing({"Link", "Cancel"}), "job rent"},
      {"incomes: Enter", askIncomes, "link-incomes", key(Qt::Key_Return), "job rent"},
      // The backup rows have no button for Enter: no answer is given by it.
      {"protection: Enter in the field", askProtection, "export-protection",
       [](QDialog* dialog, std::unique_ptr<QWidget>& parent) {
         // Both fields match, so the export with a password could be chosen; Enter is still
         // expected to leave the dialog open, and enterInField then cancels it.
         type(dialog, "export-password", "s3cret");
         type(dialog, "export-password-confirm", "s3cret");
         enterInField("export-password-confirm")(dialog, parent);
       },
       "none"},
      {"protection: Enter on a button", askProtection, "export-protection",
       enterAfterFocusing({"Export without password"}), "none"},
      {"password: Enter in the field", askPassword, "import-password-dialog",
       typingThenEnter("import-password", "s3cret"), "s3cret"},
      {"password: Enter on Unlock", askPassword, "import-password-dialog",
       [](QDialog* dialog, std::unique_ptr<QWidget>& parent) {
         // With a password typed, "Unlock" has something to submit, so the expected "none" shows
         // that Enter on the button does not press it.
         type(dialog, "import-password", "s3cret");
         enterAfterFocusing({"Unlock"})(dialog, parent);
       },
       "none"},
      {"import: Enter on Import", askImport, "import-confirmation", enterAfterFocusing({"Import"}), "no"},
      {"import: Escape", askImport, "import-confirmation", key(Qt::Key_Escape), "no"},
      {"save panel: file chosen", askSavePath, "backup-file-dialog", savingIntoTheFolder, "chosen.json"},
      {"save panel: Escape", askSavePath, "backup-file-dialog", key(Qt::Key_Escape), "none"},
      {"save panel: parent closed", askSavePath, "backup-file-dialog", closingTheParent(), "none"},
  };
  for (const Case& c : cases) {
    auto parent = std::make_unique<QWidget>();
    parent->show();
    Awaited answer(c.open(parent.get()));
    QDialog* dialog = modalDialog(c.dialog);
    ASSERT_NE(dialog, nullptr) << c.name;
    c.act(dialog, parent);
    // The answer arrives on a later turn of the event loop, so the wait must come before the value
    // is read.
    ASSERT_TRUE(answer.endsWithin()) << c.name;
    EXPECT_EQ(answer.value(), c.answer) << c.name;
  }
}

}  // namespace
}  // namespace kestrova::ui
