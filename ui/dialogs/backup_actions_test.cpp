/*
 * Runs the backup export and import end to end against an in-memory database, fake file panels and
 * a real window. A test sets the panel's path, starts the task, answers the dialogs as they open,
 * and only then waits for the task to end. The outcome is read from three places: the message in
 * the snack bar host, the number of stored plans and the files in a temporary folder. Starting and
 * waiting must stay separate, since a task waiting for an answer cannot finish before the test has
 * clicked.
 */
#include "ui/dialogs/backup_actions.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <fstream>
#include <iterator>
#include <string>

#include "app/data/backup/backup_container_tasks.h"
#include "app/data/backup/fake_backup_file_panels.h"
#include "app/data/plans_repository.h"
#include "app/reactive/reactive_test_support.h"
#include "app/state/backup/backup_service_providers.h"
#include "app/state/core/tavorin_database_provider.h"
#include "app/state/plans/plan_dirty_provider.h"
#include "app/state/plans/plan_review_provider.h"
#include "app/state/plans/plans_provider.h"
#include "app/store/sql/transaction.h"
#include "app/store/write_unit_test_support.h"
#include "ui/controls/snack_bar.h"

namespace kestrova::ui {
namespace {

namespace fs = std::filesystem;
using app::reactive::testing::waitForOutcome;

engine::FinancialPlan plan(const std::string& id) {
  return engine::FinancialPlan::empty(id, "Plan " + id, engine::DateTime::utc(2031, 1, 1),
                                      engine::DateTime::utc(2060, 12, 31));
}

// Each test gets its own folder, database, container and window, with plans a, b and c already
// stored. That is why the tests expect 3 plans, or 2 after one is deleted.
class BackupActionsTest : public ::testing::Test {
 protected:
  BackupActionsTest() {
    // mkdtemp writes the final name into this buffer, so it has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/kestrova-backup-actions-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder = pattern;
    // message() reads from this host, so it has to exist before a backup action shows its first
    // message.
    new SnackBarHost(window.get());
    window->resize(800, 600);
    window->show();
    for (const auto& id : {"a", "b", "c"})
      app::testing::waitForTask(app::PlansRepository(database.get()).create(plan(id)));
  }
  ~BackupActionsTest() override {
    // The window and its dialogs go first, before the folder is removed and the other members are
    // destroyed.
    window.reset();
    fs::remove_all(folder);
  }

  // The dialog with that name once it is open; fails the test when none opens within 5 seconds.
  QDialog* dialog(const QString& name) {
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
      for (QDialog* open : window->findChildren<QDialog*>(name)) {
        // A dialog that was answered can still be a child of the window under the same name.
        // Skipping hidden ones makes the second password question findable after the first.
        if (open->isVisible()) return open;
      }
      // Runs the event loop in slices of up to 20 ms, which lets the waiting coroutine move on and
      // open its dialog.
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ADD_FAILURE() << "no dialog " << name.toStdString();
    return nullptr;
  }
  bool dialogOpen(const QString& name) {
    // Looks once, after handling pending events, and does not wait; it suits checks that a dialog
    // is absent once the task has ended.
    QApplication::processEvents();
    for (QDialog* open : window->findChildren<QDialog*>(name)) {
      if (open->isVisible()) return true;
    }
    return false;
  }
  template <typename W>
  static W* child(QDialog* dialog, const char* name) {
    W* found = dialog->findChild<W*>(QString::fromUtf8(name));
    // Throwing ends the test with the name of the missing widget, where a null pointer would crash
    // in the caller.
    if (found == nullptr) throw std::runtime_error(std::string("no child ") + name);
    return found;
  }
  static void click(QDialog* dialog, const char* button) { child<QPushButton>(dialog, button)->click(); }
  static void type(QDialog* dialog, const char* field, const QString& text) {
    // setText() emits textChanged, so the dialog's enabling rules react as they do to typing.
    child<QLineEdit>(dialog, field)->setText(text);
  }

  void finish(QCoro::Task<> task) { waitForOutcome(std::move(task)); }
  QString message() const { return SnackBarHost::of(window.get())->text(); }
  size_t storedPlans() { return app::PlansRepository(database.get()).loadAll().size(); }

  // Exports to `name`, with the password when given; yields the message.
  QString exportTo(const std::string& name, const std::optional<QString>& password) {
    // The path must be set before the task reaches the save panel, which answers with it.
    panels->savePath = folder / name;
    auto task = exportAppBackup(window.get(), *container);
    QDialog* protection = dialog("export-protection");
    if (password) {
      type(protection, "export-password", *password);
      // Both fields are filled because the button stays disabled until they match, and click() on
      // a disabled button does nothing.
      type(protection, "export-password-confirm", *password);
      click(protection, "export-with-password");
    } else {
      click(protection, "export-without-password");
    }
    finish(std::move(task));
    return message();
  }

  fs::path folder;
  // Shared with the container through the override below, so a test can steer the panels and read
  // what was asked of them.
  std::shared_ptr<app::testing::FakeBackupFilePanels> panels = std::make_shared<app::testing::FakeBackupFilePanels>();
  std::shared_ptr<app::TavorinDatabase> database =
      std::make_shared<app::TavorinDatabase>(app::TavorinDatabase::inMemory());
  // Declared after the database and the panels because its overrides copy both pointers during
  // initialisation.
  std::unique_ptr<app::reactive::ProviderContainer> container = std::make_unique<app::reactive::ProviderContainer>(
      std::vector<app::reactive::Override>{app::tavorinDatabaseProvider.overrideWithValue(database),
                                           app::backupFilePanelsProvider.overrideWithValue(panels)});
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
};

TEST_F(BackupActionsTest, ExportSaysHowManyPlansWentWhereAndWhetherProtected) {
  EXPECT_EQ(exportTo("b.json", std::nullopt), "Exported 3 plan(s) to b.json.");
  // The file itself is checked too, so the message cannot claim a protection that the written
  // backup lacks.
  EXPECT_FALSE(waitForOutcome(app::isEncryptedBackup(app::BackupFileService::readText(folder / "b.json"))).value());
  EXPECT_EQ(exportTo("p.json", "secret"), "Exported 3 plan(s) to p.json, protected with your password.");
  EXPECT_TRUE(waitForOutcome(app::isEncryptedBackup(app::BackupFileService::readText(folder / "p.json"))).value());
}

TEST_F(BackupActionsTest, ExportWithPasswordIsEnabledOnlyWhileTheFieldsMatch) {
  auto task = exportAppBackup(window.get(), *container);
  QDialog* protection = dialog("export-protection");
  // Rows run in one dialog, each starting from the texts of the row before. The first leaves the
  // fields empty and so checks the state the dialog opens with. "secret" with an empty
  // confirmation shows no mismatch, since the user has not begun to repeat it; "secret" with
  // "secre" does.
  const struct {
    const char* password;
    const char* confirmation;
    bool enabled;
    bool mismatchShown;
  } cases[] = {
      {"", "", false, false},      {"secret", "", false, false},      {"secret", "secre", false, true},
      {"", "secret", false, true}, {"secret", "secret", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.password) + "/" + c.confirmation);
    type(protection, "export-password", QString::fromUtf8(c.password));
    type(protection, "export-password-confirm", QString::fromUtf8(c.confirmation));
    EXPECT_EQ(child<QPushButton>(protection, "export-with-password")->isEnabled(), c.enabled);
    EXPECT_EQ(child<QLabel>(protection, "export-password-mismatch")->isVisible(), c.mismatchShown);
    EXPECT_EQ(child<QLineEdit>(protection, "export-password")->echoMode(), QLineEdit::Password);
  }
  click(protection, "export-cancel");
  finish(std::move(task));
  EXPECT_TRUE(panels->suggestedNames.empty()) << "a cancelled question opens no save panel";
  EXPECT_TRUE(message().isEmpty());
}

TEST_F(BackupActionsTest, ExportWithUnsavedEditsShowsOnlyTheUnsavedChangesDialog) {
  // Raises the flag without a real draft behind it, so the dialog text below is the plain sentence
  // with no detail added.
  container->notifier(app::planDirtyProvider)->markDirty("a");
  panels->savePath = folder / "b.json";
  auto task = exportAppBackup(window.get(), *container);
  QDialog* unsaved = dialog("unsaved-plan-changes");
  EXPECT_EQ(child<QLabel>(unsaved, "dialog-title")->text(), "Unsaved plan changes");
  EXPECT_EQ(child<QLabel>(unsaved, "dialog-text")->text(),
            "Save or discard the current plan changes before exporting a backup.");
  EXPECT_EQ(child<QPushButton>(unsaved, "dialog-button-0")->text(), "OK");
  click(unsaved, "dialog-button-0");
  // The task has ended after this line, so the checks below cannot miss a dialog or file that
  // would come later.
  finish(std::move(task));
  EXPECT_FALSE(dialogOpen("export-protection"));
  EXPECT_TRUE(panels->suggestedNames.empty());
  EXPECT_FALSE(fs::exists(folder / "b.json"));
}

// A draft that only changes the columns shown stops the export too; the dialog says so, since
// the band's chips, which show what changed, are not there for such a draft.
TEST_F(BackupActionsTest, TheUnsavedChangesDialogSaysWhenOnlyTheProjectionViewChanged) {
  const auto listening = container->listen(app::planReviewProvider("a"), [](auto&&, auto&&) {});
  const app::PlanReviewState state = waitForOutcome(container->readFuture(app::planReviewProvider("a"))).value();
  engine::ProjectionViewSettings view{.selectedFields = std::vector<std::string>{"year", "netWorth", "totalTax"}};
  // The copy differs from the stored plan in its projection view settings alone. The flag is
  // raised here by a real draft and not by markDirty(), which is what gives the dialog its extra
  // sentence.
  container->notifier(app::planReviewProvider("a"))
      ->updateDraftPlan(
          std::make_shared<const engine::FinancialPlan>(state.draftPlan->copyWith({.projectionViewSettings = view})));
  ASSERT_TRUE(container->read(app::planDirtyProvider));

  auto task = exportAppBackup(window.get(), *container);
  QDialog* unsaved = dialog("unsaved-plan-changes");
  EXPECT_EQ(
      child<QLabel>(unsaved, "dialog-text")->text(),
      "Save or discard the current plan changes before exporting a backup.\n\nProjection view selection changed.");
  click(unsaved, "dialog-button-0");
  finish(std::move(task));
  EXPECT_TRUE(panels->suggestedNames.empty());
}

TEST_F(BackupActionsTest, ProtectedImportAsksAgainAfterAWrongPasswordThenReplacesTheData) {
  exportTo("b.json", "secret");
  // Removing b after the export makes the restore visible: the store holds 2 plans, the backup 3.
  finish(container->notifier(app::plansProvider)->deletePlan("b"));
  ASSERT_EQ(storedPlans(), 2U);
  // Makes the confirmation include its warning about discarded edits, and lets the end of the test
  // show that the restore clears the flag.
  container->notifier(app::planDirtyProvider)->markDirty("a");

  panels->openPath = folder / "b.json";
  auto task = importAppBackup(window.get(), *container);
  QDialog* first = dialog("import-password-dialog");
  // The first question must not carry the wrong-password text; only a retry adds that label.
  EXPECT_EQ(first->findChild<QLabel*>("import-password-error"), nullptr);
  EXPECT_FALSE(child<QPushButton>(first, "import-unlock")->isEnabled());
  type(first, "import-password", "wrong");
  click(first, "import-unlock");
  QApplication::processEvents();
  // Accepting hid the first dialog, so this finds the new one even if the old object still exists.
  QDialog* again = dialog("import-password-dialog");
  EXPECT_EQ(child<QLabel>(again, "import-password-error")->text(), "That password doesn't open this backup.");
  type(again, "import-password", "secret");
  click(again, "import-unlock");

  QDialog* confirmation = dialog("import-confirmation");
  EXPECT_EQ(child<QLabel>(confirmation, "import-replaces")->text(),
            "Importing b.json will replace the current plans and shared settings.");
  EXPECT_TRUE(child<QLabel>(confirmation, "import-details")->text().contains("Plans: 3"));
  EXPECT_EQ(child<QLabel>(confirmation, "import-discards-edits")->text(),
            "You also have unsaved changes in the current plan. Those edits will be discarded.");
  // The password has been accepted and the file read by now, yet the store still holds the 2
  // plans.
  EXPECT_EQ(storedPlans(), 2U) << "nothing changes before the user confirms";
  click(confirmation, "import-confirm-import");
  finish(std::move(task));
  EXPECT_EQ(message(), "Imported 3 plan(s) from b.json.");
  EXPECT_EQ(storedPlans(), 3U);
  EXPECT_FALSE(container->read(app::planDirtyProvider));
}

TEST_F(BackupActionsTest, CancellingThePasswordOrTheConfirmationEndsTheImportWithoutAMessage) {
  exportTo("p.json", "secret");
  exportTo("b.json", std::nullopt);
  // Both exports left a message; without clearing it, the check at the end that nothing was said
  // would fail.
  SnackBarHost::of(window.get())->clear();
  finish(container->notifier(app::plansProvider)->deletePlan("b"));

  panels->openPath = folder / "p.json";
  auto locked = importAppBackup(window.get(), *container);
  click(dialog("import-password-dialog"), "import-cancel");
  finish(std::move(locked));

  panels->openPath = folder / "b.json";
  auto plain = importAppBackup(window.get(), *container);
  QDialog* confirmation = dialog("import-confirmation");
  // No draft is dirty in this test, so the warning about discarded edits is left out.
  EXPECT_EQ(confirmation->findChild<QLabel*>("import-discards-edits"), nullptr);
  click(confirmation, "import-confirm-cancel");
  finish(std::move(plain));

  EXPECT_TRUE(message().isEmpty());
  EXPECT_EQ(storedPlans(), 2U);
}

TEST_F(BackupActionsTest, FilesThatAreNoBackupsGetTheirMessagesWithoutAPasswordQuestion) {
  const fs::path huge = folder / "huge.json";
  { std::ofstream(huge) << R"({"format":"kestrova-encrypted-backup"})"; }
  // Grows the file to 67,108,865 bytes, one more than 64 MiB. Its opening text names the encrypted
  // format, yet no password question is expected, so the size has to be judged first.
  fs::resize_file(huge, 67'108'864 + 1);
  const fs::path other = folder / "other.json";
  std::ofstream(other) << R"({"hello": "world"})";
  const struct {
    fs::path file;
    const char* message;
  } cases[] = {
      {huge, "This file is too large to be a Kestrova backup. Choose a valid backup and try again."},
      {other, "This file could not be imported. Choose a valid Kestrova backup and try again."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.filename().string());
    panels->openPath = c.file;
    // No dialog is answered here: these imports have to end by themselves with a message.
    finish(importAppBackup(window.get(), *container));
    EXPECT_FALSE(dialogOpen("import-password-dialog"));
    EXPECT_EQ(message(), c.message);
  }
  EXPECT_EQ(storedPlans(), 3U);
}

// The app's own backup with a name longer than the reader takes says which name, instead of
// calling the file invalid.
TEST_F(BackupActionsTest, ABackupPastABoundNamesWhatIsWrong) {
  // Exported without a password so that the file is readable text that can be edited below.
  exportTo("mine.json", std::nullopt);
  std::string document;
  {
    std::ifstream in(folder / "mine.json");
    document.assign(std::istreambuf_iterator<char>(in), {});
  }
  // The quotes belong to the search text, so only a whole JSON string equal to the name matches.
  const std::string name = "\"Plan a\"";
  ASSERT_NE(document.find(name), std::string::npos);
  // 201 characters is one past the 200 that the message names, the smallest length that must be
  // refused.
  document.replace(document.find(name), name.size(), "\"" + std::string(201, 'x') + "\"");
  // The temporary stream is closed at the end of this statement, so the import reads the complete
  // file.
  std::ofstream(folder / "long.json") << document;
  panels->openPath = folder / "long.json";
  finish(importAppBackup(window.get(), *container));
  EXPECT_EQ(message(), "This file could not be imported. Plan \"a\" has a name longer than 200 characters.");
  EXPECT_EQ(storedPlans(), 3U);
}

TEST_F(BackupActionsTest, AnImportThatMissesTheDiskSaysItHoldsForThisSessionOnly) {
  exportTo("b.json", std::nullopt);
  finish(container->notifier(app::plansProvider)->deletePlan("b"));
  // Set only after the export and the deletion, so the restore is the write that meets the
  // failure. The hook commits the change to the database, marks it as committed and then throws,
  // which imitates data that are in the session but did not reach the disk.
  database->setUserDataWriteHook(
      [this](app::UserDataWriteContext& unit, std::function<void()> action) -> QCoro::Task<> {
        app::sql::Transaction transaction(database->connection());
        action();
        transaction.commit();
        unit.markUserDataCommitted();
        throw std::runtime_error("disk full");
        // Never reached, but it makes the lambda a coroutine, so the exception arrives through the
        // awaited task and not from the call itself.
        co_return;
      });
  panels->openPath = folder / "b.json";
  auto task = importAppBackup(window.get(), *container);
  click(dialog("import-confirmation"), "import-confirm-import");
  finish(std::move(task));
  EXPECT_EQ(message(), "Applied for this session. Not saved to disk; changes will be lost when you exit.");
  // The restored plans are in the session's database although the message says they were not saved
  // to disk.
  EXPECT_EQ(storedPlans(), 3U);
}

}  // namespace
}  // namespace kestrova::ui
