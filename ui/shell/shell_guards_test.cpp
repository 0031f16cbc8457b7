/*
 * Drives the close sequence and the plan leave check over real app state in an in-memory database,
 * with the dialogs and the window faked. A test sets up unsaved work, scripts the answers, starts
 * a close or a navigation and turns the event loop until it ends. It then compares the questions
 * asked, the number of window destroys and the plan's stored and draft names. A second fixture
 * adds a real persistence whose first copy to disk the test can hold back, to check how quitting
 * waits for it.
 */
#include "ui/shell/shell_guards.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <deque>
#include <filesystem>
#include <future>

#include "app/state/core/state_test_support.h"
#include "app/state/navigation/navigator.h"
#include "app/state/plans/plan_review_provider.h"
#include "app/state/plans/plans_provider.h"
#include "app/store/session_persistence.h"
#include "app/store/sql/sql_test_support.h"
#include "app/store/store_errors.h"
#include "app/store/store_file_test_support.h"

namespace kestrova::ui {
namespace {

using app::reactive::testing::waitForOutcome;

// Only destroy() matters here: its count shows whether a close went through. The tests call
// onWindowClose() on the guards themselves, so no listener is ever needed.
struct FakeCloseController : WindowCloseController {
  int destroys = 0;
  void addListener(WindowEventListener*) override {}
  void removeListener(WindowEventListener*) override {}
  void setPreventClose(bool) override {}
  void destroy() override { ++destroys; }
};

// The guards over the app's state with plans "a" and "b" stored, plan "a" open in the workspace
// and the workspace's check registered; the dialogs answer from a script and are recorded by title.
struct GuardFixture {
  // Declared before container, whose initializer hands this database to the provider override;
  // members are initialised in declaration order.
  std::shared_ptr<app::TavorinDatabase> database =
      std::make_shared<app::TavorinDatabase>(app::TavorinDatabase::inMemory());
  app::reactive::ProviderContainer container{{app::tavorinDatabaseProvider.overrideWithValue(database)}};
  QWidget shell;
  FakeCloseController window;
  // One entry is used up per question. An entry without a value stands for a dismissed dialog, and
  // so does a script that has run out.
  std::deque<std::optional<int>> answers;
  QStringList asked;
  std::unique_ptr<ShellGuards> guards;
  // Declared after guards and so destroyed before them, since the callback registered with it
  // calls through guards.
  app::LeaveCheckRegistration workspace;
  std::vector<app::reactive::Subscription> screens;

  GuardFixture() {
    for (const char* id : {"a", "b"}) {
      app::testing::waitForTask(app::PlansRepository(database.get()).create(app::testing::emptyPlan(id)));
    }
    waitForOutcome(container.readFuture(app::plansProvider));
    ShellGuardEnvironment env;
    env.closeController = &window;
    // There is no co_await in this coroutine, so the question reference is read before control
    // returns to the caller.
    env.ask = [this](QWidget*, const DialogQuestion& question) -> QCoro::Task<std::optional<int>> {
      asked << question.title + ": " + question.text;
      std::optional<int> answer = answers.empty() ? std::nullopt : answers.front();
      if (!answers.empty()) answers.pop_front();
      co_return answer;
    };
    guards = std::make_unique<ShellGuards>(&shell, container, std::move(env));
    workspace = navigator()->registerLeaveCheck(
        [this](app::PendingMove move) { return guards->confirmLeavingPlan(std::move(move)); });
    navigator()->repairSelectionUnguarded("a", app::ShellDestination::planWorkspace);
  }
  std::shared_ptr<app::Navigator> navigator() { return container.notifier(app::navigatorProvider); }
  // Gives plan "a" a draft that differs from the stored plan only in its name, "A edited" against
  // "Plan a". The subscription is kept in screens so that the review stays watched for as long as
  // the fixture lives, as an open page would.
  void makeDirty() {
    screens.push_back(container.listen(app::planReviewProvider("a"), [](auto&&, auto&&) {}));
    const app::PlanReviewState state = waitForOutcome(container.readFuture(app::planReviewProvider("a"))).value();
    container.notifier(app::planReviewProvider("a"))
        ->updateDraftPlan(app::testing::share(state.draftPlan->copyWith({.name = "A edited"})));
  }
  // The stored name and the draft's name together tell the outcomes apart: save makes both "A
  // edited", discard makes both "Plan a", and cancel leaves them different.
  std::string storedName() { return container.notifier(app::plansProvider)->loadStoredPlan("a")->name; }
  std::string draftName() { return container.read(app::draftPlanProvider("a"))->name; }
  // Starts the close and turns the event loop until the sequence ends. A failed ASSERT returns
  // from this helper alone and the calling test runs on.
  void close() {
    guards->onWindowClose();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !guards->closeInProgress(); }));
  }
};

// Title and text joined by ": ", just as the fixtures record a question. Quitting says "exiting"
// where a navigation says "continuing".
const QString planQuestion = "Unsaved Changes: You have unsaved changes in this plan. Save them before exiting?";
const QString exitQuestion =
    "Exit and lose session changes?: Changes that have not been saved to disk will be lost when you exit.";

TEST(ShellGuardsTest, CloseAsksInOrderAndActsOnTheAnswer) {
  struct Case {
    const char* name;
    bool dirty, notOnDisk;
    std::deque<std::optional<int>> answers;
    QStringList asked;
    int destroys;
    const char* stored;
    const char* draft;
  };
  // Answers are button indexes: 0 stays, 1 discards or exits, 2 saves. In the "session changes
  // only" row the plan is dirty too, yet only the exit question comes, and answering 1 closes the
  // window with the draft still "A edited" and the store still "Plan a".
  const Case cases[] = {
      {"nothing unsaved", false, false, {}, {}, 1, "Plan a", "Plan a"},
      {"dirty plan, cancel", true, false, {0}, {planQuestion}, 0, "Plan a", "A edited"},
      {"dirty plan, dismissed", true, false, {std::nullopt}, {planQuestion}, 0, "Plan a", "A edited"},
      {"dirty plan, discard", true, false, {1}, {planQuestion}, 1, "Plan a", "Plan a"},
      {"dirty plan, save", true, false, {2}, {planQuestion}, 1, "A edited", "A edited"},
      {"session changes only: exit", true, true, {1}, {exitQuestion}, 1, "Plan a", "A edited"},
      {"session changes: keep working", false, true, {0}, {exitQuestion}, 0, "Plan a", "Plan a"},
  };
  for (const Case& c : cases) {
    GuardFixture f;
    if (c.dirty) f.makeDirty();
    // Set by hand because this fixture has no persistence that would mark changes as missing on
    // disk.
    f.database->setHasUnsavedSessionChanges(c.notOnDisk);
    f.answers = c.answers;
    f.close();
    EXPECT_EQ(f.asked, c.asked) << c.name;
    EXPECT_EQ(f.window.destroys, c.destroys) << c.name;
    EXPECT_EQ(f.storedName(), c.stored) << c.name;
    EXPECT_EQ(f.draftName(), c.draft) << c.name;
    EXPECT_FALSE(f.guards->closeInProgress()) << c.name;
  }
}

// A cancelled close must leave nothing behind: the first answer, 0, keeps the window, then the
// second close asks again and 1 discards, giving two questions and one destroy.
TEST(ShellGuardsTest, CancelledCloseAsksAgainNextTime) {
  GuardFixture f;
  f.makeDirty();
  f.answers = {0, 1};
  f.close();
  EXPECT_EQ(f.window.destroys, 0);
  f.close();
  EXPECT_EQ(f.asked.size(), 2);
  EXPECT_EQ(f.window.destroys, 1);
}

TEST(ShellGuardsTest, SwitchingPlansAsksLeavingTabsDoesNot) {
  struct Case {
    const char* name;
    app::ShellDestination current;
    app::NavigationRequest move;
    bool asks;
  };
  using D = app::ShellDestination;
  // With plan "a" open and dirty, naming "b" asks, while naming "a" again, or a workspace
  // destination without a plan id, does not.
  const Case cases[] = {
      {"another plan", D::planWorkspace, {.planId = "b"}, true},
      {"same plan again", D::planWorkspace, {.planId = "a"}, false},
      {"new plan", D::planWorkspace, {.destination = D::planWorkspace}, false},
      {"another tab", D::planWorkspace, {.workspaceTab = app::PlanWorkspaceTab::cashFlow}, false},
      {"leaving the workspace", D::planWorkspace, {.destination = D::history}, true},
      {"between other pages", D::dashboard, {.destination = D::history}, false},
  };
  for (const Case& c : cases) {
    GuardFixture f;
    f.makeDirty();
    // Moves to the row's starting page without asking, even though the draft is dirty; otherwise
    // the "between other pages" row would record a question.
    f.navigator()->repairSelectionUnguarded("a", c.current);
    // Discard lets the move go on, so go() yields true in every row; rows that don't ask leave the
    // answer unused.
    f.answers = {1};
    const bool allowed = waitForOutcome(f.navigator()->go(c.move)).value();
    EXPECT_EQ(!f.asked.isEmpty(), c.asks) << c.name;
    EXPECT_TRUE(allowed) << c.name;
    if (c.asks) {
      EXPECT_EQ(f.asked.front().toStdString(),
                "Unsaved Changes: You have unsaved changes in this plan. Save them before continuing?");
      EXPECT_EQ(f.draftName(), "Plan a") << c.name;
    }
  }
}

// The guards over a session that a real persistence mirrors into a plain file, whose first copy
// the test holds: it waits at the file's open until the test lets it land or fail.
struct HeldCopyFixture {
  // Declared first and so destroyed last, after the persistence that may still have the file in
  // this folder open.
  app::testing::ScratchFolder scratch;
  std::filesystem::path diskPath = scratch.path("disk.sqlite");
  std::promise<bool> copyLands;
  std::shared_ptr<app::TavorinDatabase> database =
      std::make_shared<app::TavorinDatabase>(app::TavorinDatabase::inMemory());
  std::unique_ptr<app::SessionPersistence> persistence = std::make_unique<app::SessionPersistence>(
      *database, [] { return app::StoredRows{}; },
      [this, lands = copyLands.get_future().share()] {
        // Blocks the thread that opens the file until release() is called. The future is shared
        // because get() can then be called more than once and from a const lambda.
        if (!lands.get()) throw app::DatabaseKeyStoreError("The keyring refused the write");
        return std::make_unique<app::TavorinDatabase>(diskPath.string());
      });
  app::reactive::ProviderContainer container{{app::tavorinDatabaseProvider.overrideWithValue(database)}};
  app::PlansRepository plans{database.get()};
  QWidget shell;
  FakeCloseController window;
  QStringList asked;
  std::unique_ptr<ShellGuards> guards;
  bool released = false;

  explicit HeldCopyFixture(std::chrono::milliseconds settleLimit) {
    ShellGuardEnvironment env;
    env.closeController = &window;
    env.copySettleLimit = settleLimit;
    env.ask = [this](QWidget*, const DialogQuestion& question) -> QCoro::Task<std::optional<int>> {
      asked << question.title + ": " + question.text;
      co_return std::nullopt;
    };
    guards = std::make_unique<ShellGuards>(&shell, container, std::move(env));
  }
  // A held copy never lets the disk thread, and with it the persistence, go.
  ~HeldCopyFixture() { release(false); }
  // A promise takes its value once and throws on a second set_value, so later calls, such as the
  // destructor's, do nothing.
  void release(bool lands) {
    if (released) return;
    released = true;
    copyLands.set_value(lands);
  }
  // When the copy fails, the opener throws before it touches the file, so the file is first opened
  // as an app database to have a plans table to count.
  int64_t plansOnDisk() {
    app::TavorinDatabase(diskPath.string()).open();
    app::sql::Connection file(diskPath.string());
    return app::sql::testing::countRows(file, "SELECT count(*) FROM plans");
  }
};

// Quitting right after a change waits for its copy to disk: a copy that lands asks nothing and
// the file holds the change; one that fails, or is still held at the limit, asks before the
// change is lost. The window keeps answering while quitting waits.
TEST(ShellGuardsTest, QuittingWhileACopyToDiskIsInFlightAsksOnlyWhenTheChangeStaysOffDisk) {
  using namespace std::chrono_literals;
  struct Case {
    const char* name;
    std::chrono::milliseconds limit;
    bool copyLands;
    QStringList asked;
    int destroys;
  };
  // The 30 s limit is longer than the 10 s wait below, so in those rows the copy's outcome ends
  // the sequence, not the limit.
  const Case cases[] = {
      {"the copy lands", 30s, true, {}, 1},
      {"the copy fails", 30s, false, {exitQuestion}, 0},
      {"the copy is held past the limit", 50ms, true, {exitQuestion}, 0},
  };
  for (const Case& c : cases) {
    HeldCopyFixture f(c.limit);
    QCoro::Task<engine::FinancialPlan> creating = f.plans.create(app::testing::emptyPlan("a"));
    // The close must start after the change is marked as not on disk, or it would find nothing to
    // wait for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.database->hasUnsavedSessionChanges(); })) << c.name;
    ASSERT_FALSE(creating.isReady()) << c.name << ": the copy is held";

    f.guards->onWindowClose();
    int turns = 0;
    QTimer ticking;
    QObject::connect(&ticking, &QTimer::timeout, [&] { ++turns; });
    ticking.start(10);
    // The ticks come from a timer on this thread, so three of them show that the waiting close
    // does not block the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return turns >= 3 || !f.guards->closeInProgress(); })) << c.name;
    // The 50 ms row is left out, since its limit may have passed already and the question been
    // asked.
    if (c.limit > 1s) {
      EXPECT_TRUE(f.guards->closeInProgress()) << c.name << ": quitting waits for the copy";
      EXPECT_TRUE(f.asked.isEmpty()) << c.name;
      f.release(c.copyLands);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.guards->closeInProgress(); }, 10'000)) << c.name;
    EXPECT_EQ(f.asked, c.asked) << c.name;
    EXPECT_EQ(f.window.destroys, c.destroys) << c.name;

    // Only the row held past the limit still needs this. Its copy then lands, so the file holds
    // one plan although quitting had to ask.
    f.release(c.copyLands);
    app::testing::waitForOutcome(std::move(creating));
    EXPECT_EQ(f.plansOnDisk(), c.copyLands ? 1 : 0) << c.name;
  }
}

}  // namespace
}  // namespace kestrova::ui
