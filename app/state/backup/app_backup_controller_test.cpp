/*
 * Drives the backup controller end to end with real files in a temporary folder, while fake panels
 * stand in for the file dialogs. The fixture's helpers set the path the next panel answers, then
 * run the controller's coroutine to its end. Selecting a backup changes no stored data, so tests
 * that expect a change pass the selected envelope to a separate restore call and then read the
 * providers again.
 */
#include "app/state/backup/app_backup_controller.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "app/data/backup/backup_container_tasks.h"
#include "app/data/backup/backup_errors.h"
#include "app/data/backup/backup_file_type.h"
#include "app/data/backup/fake_backup_file_panels.h"
#include "app/state/backup/backup_service_providers.h"
#include "app/state/core/state_test_support.h"
#include "app/state/navigation/navigation_provider.h"
#include "app/state/plans/plan_dirty_provider.h"
#include "app/state/plans/plan_review_provider.h"
#include "app/state/plans/plan_selection.h"
#include "app/state/plans/plans_provider.h"
#include "app/workers/worker_test_support.h"

namespace kestrova::app {
namespace {

namespace fs = std::filesystem;
using engine::DateTime;
using testing::runQueuedTurns;
using testing::waitForOutcome;

engine::FinancialPlan plan(const std::string& id, const std::string& name) {
  return engine::FinancialPlan::empty(id, name, DateTime::utc(2031, 1, 1), DateTime::utc(2060, 12, 31));
}

// Returns an empty string when the file cannot be opened.
std::string readFile(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Owns a fresh folder for each test. mkdtemp replaces the X characters in pattern in place, so
// folder is set only after the call succeeds; the destructor removes the folder with everything in
// it.
struct Scratch {
  Scratch() {
    char pattern[] = "/tmp/kestrova-backup-controller-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder = pattern;
  }
  ~Scratch() { fs::remove_all(folder); }
  fs::path folder;
  std::shared_ptr<testing::FakeBackupFilePanels> panels = std::make_shared<testing::FakeBackupFilePanels>();
};

// Scratch comes first because bases are built in that order: panels must exist before the
// StateTest constructor receives the override that holds it. Destruction runs in reverse, so the
// folder outlives the state under test.
class AppBackupControllerTest : public Scratch, public testing::StateTest {
 protected:
  AppBackupControllerTest() : testing::StateTest({backupFilePanelsProvider.overrideWithValue(panels)}) {}

  std::shared_ptr<AppBackupController> controller() { return container->notifier(appBackupControllerProvider); }

  // The two value() calls unwrap the async result and then the optional, so this suits only
  // exports that are expected to succeed.
  ExportBackupResult exportTo(const fs::path& path, std::optional<std::string> password) {
    panels->savePath = path;
    const auto result = run(controller()->exportBackup(std::move(password)));
    return result.value().value();
  }

  // Imports from `path`, answering the password questions in turn; records the retry flags.
  reactive::AsyncValue<std::optional<ImportBackupSelection>> select(const fs::path& path,
                                                                    std::vector<std::optional<std::string>> answers) {
    panels->openPath = path;
    // Held by shared pointer, so that copies of the callback consume one common list and each
    // question takes the next answer.
    auto remaining = std::make_shared<std::vector<std::optional<std::string>>>(std::move(answers));
    return run(
        controller()->selectImportBackup([this, remaining](bool retry) -> QCoro::Task<std::optional<std::string>> {
          retries.push_back(retry);
          // Running out of answers cancels the question, which ends the controller's retry loop.
          if (remaining->empty()) co_return std::nullopt;
          std::optional<std::string> answer = remaining->front();
          remaining->erase(remaining->begin());
          co_return answer;
        }));
  }

  std::vector<std::string> planNames() {
    std::vector<std::string> names;
    for (const auto& stored : settled(plansProvider)) names.push_back(stored->name);
    return names;
  }

  // Gains one entry per question asked and grows over the select calls of a test until cleared.
  std::vector<bool> retries;
};

TEST_F(AppBackupControllerTest, ExportAndImportRoundTripWithAndWithoutAPassword) {
  for (const auto& id : {"a", "b", "c"}) storePlan(plan(id, std::string("Plan ") + id));
  const struct {
    std::optional<std::string> password;
    bool passwordProtected;
  } cases[] = {{std::nullopt, false}, {"", false}, {"correct horse", true}};
  // Each round overwrites the same file, deletes plan b, then restores, so the next round starts
  // again with three plans.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.password.value_or("(none)"));
    const fs::path path = folder / "b.json";
    const ExportBackupResult result = exportTo(path, c.password);
    EXPECT_EQ(result.path, path);
    EXPECT_EQ(result.planCount, 3U);
    EXPECT_EQ(result.passwordProtected, c.passwordProtected);
    EXPECT_EQ(waitForOutcome(isEncryptedBackup(readFile(path))).value(), c.passwordProtected);

    run(container->notifier(plansProvider)->deletePlan("b"));
    ASSERT_EQ(planNames(), (std::vector<std::string>{"Plan a", "Plan c"}));

    retries.clear();
    // In the protected case "wrong" is refused and "correct horse" opens the file, giving the
    // flags false, true. In the plain cases neither answer is used.
    const auto selection = select(path, {"wrong", c.password});
    ASSERT_TRUE(selection.hasValue());
    ASSERT_TRUE(selection.value());
    EXPECT_EQ(selection.value()->fileName(), "b.json");
    EXPECT_EQ(selection.value()->planCount(), 3U);
    // A protected file asks until the password opens it; a plain one never asks.
    const std::vector<bool> expectedRetries =
        c.passwordProtected ? std::vector<bool>{false, true} : std::vector<bool>();
    EXPECT_EQ(retries, expectedRetries);
    EXPECT_TRUE(run(controller()->restoreBackup(selection.value()->envelope)).hasValue());
    EXPECT_EQ(planNames(), (std::vector<std::string>{"Plan a", "Plan b", "Plan c"}));
  }
  EXPECT_EQ(panels->suggestedNames.back(), suggestedBackupFileName(DateTime::now()));
  EXPECT_EQ(panels->types.back().label, "Kestrova backup");
}

TEST_F(AppBackupControllerTest, CancelledPanelsAndPasswordQuestionsEndTheRoadWithNothingWritten) {
  storePlan(plan("a", "A"));
  panels->savePath = std::nullopt;
  EXPECT_FALSE(run(controller()->exportBackup(std::nullopt)).value());
  EXPECT_TRUE(fs::is_empty(folder));

  panels->openPath = std::nullopt;
  EXPECT_FALSE(run(controller()->selectImportBackup([](bool) -> QCoro::Task<std::optional<std::string>> {
                 co_return std::nullopt;
               })).value());

  exportTo(folder / "p.json", "secret");
  // The single empty answer cancels at the first question, before any retry.
  EXPECT_FALSE(select(folder / "p.json", {std::nullopt}).value());
  EXPECT_EQ(retries.back(), false);
}

TEST_F(AppBackupControllerTest, AFileOverTheLimitFailsBeforeAnyPasswordQuestion) {
  const fs::path path = folder / "huge.json";
  { std::ofstream(path) << R"({"format":"kestrova-encrypted-backup"})"; }
  // The marker written above makes the file look encrypted, so a password question could follow if
  // the size were not checked first. The file is stretched to 67,108,865 bytes, one more than 64
  // MiB.
  fs::resize_file(path, 67'108'864 + 1);
  const auto selection = select(path, {"secret"});
  ASSERT_TRUE(selection.hasError());
  EXPECT_THROW(std::rethrow_exception(selection.error()), BackupTooLarge);
  EXPECT_TRUE(retries.empty());
}

TEST_F(AppBackupControllerTest, ANonBackupFileFailsWithAFormatError) {
  const fs::path path = folder / "other.json";
  // Well-formed JSON, so broken syntax cannot be the cause of the failure. The temporary stream
  // closes at the end of the statement, before select reads the file.
  std::ofstream(path) << R"({"hello": "world"})";
  const auto selection = select(path, {});
  ASSERT_TRUE(selection.hasError());
  EXPECT_THROW(std::rethrow_exception(selection.error()), engine::FormatError);
}

// The document is read on a worker: while every worker thread is taken, the import waits for
// one instead of reading on the window's thread.
TEST_F(AppBackupControllerTest, TheBackupIsReadOffTheWindowsThread) {
  storePlan(plan("a", "A"));
  exportTo(folder / "b.json", std::nullopt);
  panels->openPath = folder / "b.json";
  workers::testing::PoolHold hold(workers::sharedWorkerPool());
  // A QCoro task starts running when it is called, so the import is already under way here. The
  // turns below give it the chance to finish if it needed no worker.
  QCoro::Task<std::optional<ImportBackupSelection>> importing =
      controller()->selectImportBackup([](bool) -> QCoro::Task<std::optional<std::string>> { co_return std::nullopt; });
  runQueuedTurns();
  EXPECT_FALSE(importing.isReady()) << "read while every worker was busy";

  hold.release();
  const auto selection = run(std::move(importing));
  ASSERT_TRUE(selection.hasValue());
  ASSERT_TRUE(selection.value());
  EXPECT_EQ(selection.value()->planCount(), 1U);
}

TEST_F(AppBackupControllerTest, TheSelectionFollowsTheBackupsPlans) {
  storePlan(plan("a", "A"));
  storePlan(plan("b", "B"));
  exportTo(folder / "two.json", std::nullopt);
  run(container->notifier(plansProvider)->deletePlan("a"));
  run(container->notifier(plansProvider)->deletePlan("b"));
  // Exported while no plan is stored, which gives a backup with an empty plan list. Plan z is
  // added afterwards and so is in neither file.
  exportTo(folder / "none.json", std::nullopt);
  storePlan(plan("z", "Z"));

  const struct {
    const char* file;
    std::optional<std::string> selectedBefore;
    std::optional<std::string> selectedAfter;
  } cases[] = {
      {"two.json", "b", "b"},            // kept: the backup holds it
      {"two.json", "z", "a"},            // not in the backup: its first plan
      {"two.json", std::nullopt, "a"},   // nothing selected: its first plan
      {"none.json", "a", std::nullopt},  // no plans: none, and the dashboard
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.selectedBefore.value_or("(none)"));
    // Set once the backup is read: the loop turns while it is read, and these containers have
    // no listener here to keep them.
    const auto selection = select(folder / c.file, {});
    // Moves off the dashboard first, so that finding it there afterwards shows that the restore
    // navigated.
    container->notifier(navigationProvider)->showSettings();
    container->notifier(selectedPlanIdProvider)->set(c.selectedBefore);
    ASSERT_TRUE(run(controller()->restoreBackup(selection.value()->envelope)).hasValue());
    EXPECT_EQ(container->read(selectedPlanIdProvider), c.selectedAfter);
    const bool onDashboard = container->read(navigationProvider).destination == ShellDestination::dashboard;
    // The dashboard is expected exactly when no plan is left selected; the other rows must not
    // land on it.
    EXPECT_EQ(onDashboard, !c.selectedAfter);
  }
}

// A failed restore leaves the stored data as they were, so the unsaved edits made on them stay.
TEST_F(AppBackupControllerTest, AFailedRestoreReloadsKeepsTheUnsavedEditsThenFails) {
  storePlan(plan("a", "A"));
  exportTo(folder / "a.json", std::nullopt);
  const auto selection = select(folder / "a.json", {});
  // The listener keeps the draft alive while the event loop turns; without one it could be
  // disposed and the edit lost.
  const auto screen = container->listen(draftPlanProvider("a"), [](auto&&, auto&&) {});
  const PlanReviewState review = settled(planReviewProvider("a"));
  container->notifier(draftPlanProvider("a"))->update(testing::share(review.draftPlan->copyWith({.name = "A edited"})));
  runQueuedTurns();
  ASSERT_TRUE(container->read(planDirtyProvider));

  // Makes the restore fail when it writes the plans; writes are allowed again straight after, so
  // the later restore can succeed.
  refuseWritesTo("plans");
  const auto restored = run(controller()->restoreBackup(selection.value()->envelope));
  allowWritesTo("plans");
  EXPECT_TRUE(restored.hasError());
  runQueuedTurns();
  // The failed restore still invalidated the review and draft providers, so these checks show that
  // an unsaved edit survives the reload.
  EXPECT_TRUE(container->read(planDirtyProvider));
  EXPECT_EQ(settled(planReviewProvider("a")).draftPlan->name, "A edited");
  EXPECT_EQ(container->read(draftPlanProvider("a"))->name, "A edited");
  EXPECT_EQ(planNames(), std::vector<std::string>{"A"});

  // A restore that succeeds replaces the data and drops the edits.
  ASSERT_TRUE(run(controller()->restoreBackup(selection.value()->envelope)).hasValue());
  runQueuedTurns();
  EXPECT_FALSE(container->read(planDirtyProvider));
  EXPECT_EQ(settled(planReviewProvider("a")).draftPlan->name, "A");
}

}  // namespace
}  // namespace kestrova::app
