/*
 * Checks the shell controller over real provider containers: plan operations, selection repair,
 * the questions before leaving or quitting, and recovery from data that cannot be opened. The main
 * fixture uses an in-memory database with scripted dialogs, while others use a key store that
 * fails, is slow or answers late, or a folder that cannot be used. A test acts through the
 * controller, its callbacks or a click, lets the event loop turn, and then reads the providers and
 * the view model. Since renders and selection repairs run on later turns, results can be checked
 * only after that wait.
 */
#include "ui/shell/shell_controller.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <deque>
#include <filesystem>
#include <future>
#include <iterator>

#include "app/data/local_preferences_repository.h"
#include "app/data/window_state_snapshot.h"
#include "app/state/core/state_test_support.h"
#include "app/state/core/tavorin_database_provider.h"
#include "app/state/financials/current_financial_state_provider.h"
#include "app/state/financials/household_settings_save.h"
#include "app/state/navigation/navigation_provider.h"
#include "app/state/navigation/settings_navigation_guard.h"
#include "app/state/plans/plan_dirty_provider.h"
#include "app/state/plans/plan_review_provider.h"
#include "app/state/plans/plan_selection.h"
#include "app/state/plans/plans_provider.h"
#include "app/state/settings/global_settings_provider.h"
#include "app/store/fake_database_key_store.h"
#include "app/store/store_errors.h"
#include "app/store/store_file_test_support.h"
#include "engine/runner/loop/runner_test_support.h"
#include "ui/dialogs/dialog_test_support.h"
#include "ui/pages/page_routes.h"
#include "ui/pages/page_routes_test_support.h"
#include "ui/shell/navigation_surface.h"
#include "ui/text/texts.h"

namespace kestrova::ui {
namespace {

using app::testing::emptyPlan;
using app::testing::runQueuedTurns;
using testing::Awaited;
using testing::modalDialog;
using testing::press;

// Closing only raises a counter, so the shell lives on and one test can close it several times.
// The listener calls do nothing, which is why tests call onWindowClose() on the guards themselves.
struct FakeCloseController : WindowCloseController {
  int destroys = 0;
  void addListener(WindowEventListener*) override {}
  void removeListener(WindowEventListener*) override {}
  void setPreventClose(bool) override {}
  void destroy() override { ++destroys; }
};

// The shell over the real state containers and an in-memory database; every dialog answers
// from a script and is recorded, unless the test asks for the real dialogs.
class ShellControllerTest : public app::testing::StateTest {
 protected:
  void SetUp() override { NavigationSurface::setAnimationsEnabled(false); }
  // Deletes the shell here because the controller does not, and does so while the controller its
  // callbacks point at still exists.
  void TearDown() override {
    if (controller) delete controller->shell();
  }

  // Builds and shows the shell once the stored plans are in place, and waits for the list.
  void start() {
    ShellControllerOptions options;
    options.routes = appPages ? pageRoutes() : testing::framePageRoutes();
    options.theme = [] { return AppTheme::light(SchemeVariant::tonalSpot, 0xFF3B6EA5); };
    options.guards.closeController = &window;
    if (!realDialogs) scriptDialogs(options);
    controller = std::make_unique<ShellController>(*container, std::move(options));
    controller->shell()->resize(1000, 700);
    controller->shell()->show();
    // The controller is built before the plans have loaded, as in a real start. First the list is
    // waited for, then the renders and the selection repair that it causes.
    settled(app::plansProvider);
    settle();
  }
  void scriptDialogs(ShellControllerOptions& options) {
    // Each question is recorded as "title: text", and the answers are used up from the front. With
    // none left the dialog counts as dismissed. The lambda's captures last as long as the options
    // that hold it, which the coroutine needs.
    options.guards.ask = [this](QWidget*, const DialogQuestion& question) -> QCoro::Task<std::optional<int>> {
      asked << question.title + ": " + question.text;
      std::optional<int> answer = answers.empty() ? std::nullopt : answers.front();
      if (!answers.empty()) answers.pop_front();
      co_return answer;
    };
    // Unlike the button answers, the name is not used up: it serves each later question until the
    // test changes it.
    options.askName = [this](QWidget*, const NameQuestion& question) -> QCoro::Task<std::optional<QString>> {
      asked << question.title + ": " + question.initialText;
      co_return nameAnswer;
    };
    // This question is not recorded, so an empty list of asked questions after creating a plan
    // means only that no other dialog came up.
    options.askNewPlan = [this](QWidget*, app::reactive::ProviderContainer&) -> QCoro::Task<std::optional<QString>> {
      co_return nameAnswer;
    };
  }
  // Lets the queued renders, rebuilds and the selection sync run.
  void settle() {
    // One round is not enough: a render may queue a selection repair, whose publications ask for
    // another render, and each of these waits for a later turn.
    for (int i = 0; i < 4; ++i) runQueuedTurns();
  }
  // A failed ASSERT leaves only this helper, so the test itself goes on without the settling.
  void finish(QCoro::Task<void> operation) {
    ASSERT_FALSE(run(std::move(operation)).hasError());
    settle();
  }
  // Names of the stored plans in list order; an unsaved rename does not show here, which is how
  // tests tell a draft from a saved plan.
  std::vector<std::string> planNames() {
    std::vector<std::string> names;
    for (const auto& plan : settled(app::plansProvider)) names.push_back(plan->name);
    return names;
  }
  std::optional<std::string> selected() { return container->read(app::effectiveSelectedPlanIdProvider); }
  app::ShellDestination destination() { return container->read(app::navigationProvider).destination; }
  // Renames the plan's draft without saving it. The listener is kept in screens for the rest of
  // the test, standing in for an open page that watches the draft.
  void makeDirty(const std::string& planId, const std::string& name) {
    screens.push_back(container->listen(app::planReviewProvider(planId), [](auto&&, auto&&) {}));
    const app::PlanReviewState state = settled(app::planReviewProvider(planId));
    container->notifier(app::planReviewProvider(planId))
        ->updateDraftPlan(app::testing::share(state.draftPlan->copyWith({.name = name})));
    settle();
  }

  template <typename T = QWidget>
  T* find(const char* key) const {
    return controller->shell()->findChild<T*>(QString::fromUtf8(key));
  }
  bool dirty() { return container->read(app::planDirtyProvider); }

  FakeCloseController window;
  // This flag and the next are read once, in start(), so a test must set them before it.
  bool realDialogs = false;
  // The app's own pages instead of empty ones.
  bool appPages = false;
  // Button positions, as the dialogs return them: in the question about an unsaved plan 0 is
  // Cancel, 1 is Discard and 2 is Save. An empty optional is a dismissal.
  std::deque<std::optional<int>> answers;
  std::optional<QString> nameAnswer;
  QStringList asked;
  std::vector<app::reactive::Subscription> screens;
  // Declared last and so destroyed first: its destructor still calls the close controller above.
  std::unique_ptr<ShellController> controller;
};

TEST_F(ShellControllerTest, CreateNamesABlankPlanAndOpensItsProjection) {
  storePlan(emptyPlan("a"));
  start();
  // Starts from another tab, so that ending on the projection shows that creating a plan sets the
  // tab.
  container->notifier(app::planWorkspaceTabProvider)->set(app::PlanWorkspaceTab::simulation);
  // An empty name is an answer, unlike no name at all: the plan is created and gets the name "New
  // Plan".
  nameAnswer = QStringLiteral("");
  finish(controller->createPlan());
  ASSERT_EQ(planNames(), (std::vector<std::string>{"Plan a", "New Plan"}));
  EXPECT_EQ(selected(), settled(app::plansProvider).back()->id);
  EXPECT_EQ(destination(), app::ShellDestination::planWorkspace);
  EXPECT_EQ(container->read(app::planWorkspaceTabProvider), app::PlanWorkspaceTab::projection);
  EXPECT_EQ(controller->model().displayedPlanName, "New Plan");

  // Cancelled: nothing is created.
  nameAnswer.reset();
  finish(controller->createPlan());
  EXPECT_EQ(planNames().size(), 2u);
}

// Copies plan a while b is open: the copy goes to the end of the list with an id of its own, and b
// stays selected.
TEST_F(ShellControllerTest, DuplicateCopiesUnderTheNewNameAndKeepsTheSelection) {
  storePlan(emptyPlan("a"));
  storePlan(emptyPlan("b"));
  start();
  finish(controller->openPlan("b"));
  nameAnswer = QStringLiteral("A again");
  finish(controller->duplicatePlan("a"));
  EXPECT_EQ(asked.back(), "Duplicate Plan: Plan a (Copy)");
  const auto plans = settled(app::plansProvider);
  ASSERT_EQ(planNames(), (std::vector<std::string>{"Plan a", "Plan b", "A again"}));
  EXPECT_NE(plans.back()->id, "a");
  EXPECT_EQ(plans.back()->endDate, plans.front()->endDate);
  EXPECT_EQ(selected(), "b");
  // A name of only spaces comes back empty from the dialog: nothing is created.
  nameAnswer = QStringLiteral("");
  finish(controller->duplicatePlan("a"));
  EXPECT_EQ(planNames().size(), 3u);
}

// Walks through the three cases of the toggle: from none to a, from a to b, and from b to none by
// choosing b again.
TEST_F(ShellControllerTest, SetAsDefaultMovesAndClearsTheDefault) {
  storePlan(emptyPlan("a"));
  storePlan(emptyPlan("b"));
  start();
  const auto defaultId = [&] { return settled(app::globalSettingsProvider).defaultPlanId; };
  finish(controller->toggleDefaultPlan("a"));
  EXPECT_EQ(defaultId(), "a");
  EXPECT_EQ(controller->model().defaultPlanId, "a");
  finish(controller->toggleDefaultPlan("b"));
  EXPECT_EQ(defaultId(), "b");
  finish(controller->toggleDefaultPlan("b"));
  EXPECT_EQ(defaultId(), std::nullopt);
}

TEST_F(ShellControllerTest, DeleteMovesTheSelectionToTheFirstRemainingPlanOrTheDashboard) {
  storePlan(emptyPlan("a"));
  storePlan(emptyPlan("b"));
  start();
  finish(controller->openPlan("a"));
  // 0 is the position of Cancel: the question is asked, with the plan's name in it, and both plans
  // remain.
  answers = {0};  // Cancel
  finish(controller->deletePlan("b"));
  EXPECT_EQ(planNames().size(), 2u);
  EXPECT_EQ(asked.back(), "Delete plan?: Delete \"Plan b\"? This cannot be undone.");

  // Leaves the workspace first, so that finding it open after the deletion shows that the deletion
  // opened it.
  container->notifier(app::navigationProvider)->showHistory();
  answers = {1};
  finish(controller->deletePlan("a"));
  EXPECT_EQ(planNames(), (std::vector<std::string>{"Plan b"}));
  EXPECT_EQ(selected(), "b");
  EXPECT_EQ(destination(), app::ShellDestination::planWorkspace);

  // No plan is left to select this time, so the selection is cleared and the dashboard takes over.
  answers = {1};
  finish(controller->deletePlan("b"));
  EXPECT_TRUE(planNames().empty());
  EXPECT_EQ(selected(), std::nullopt);
  EXPECT_EQ(destination(), app::ShellDestination::dashboard);
}

// Deletes b while a is open with an unsaved rename. The selection has no reason to move, so the
// draft, the dirty flag and the name shown must all come through unchanged.
TEST_F(ShellControllerTest, DeletingAnotherPlanKeepsTheDirtyDraft) {
  storePlan(emptyPlan("a"));
  storePlan(emptyPlan("b"));
  start();
  finish(controller->openPlan("a"));
  makeDirty("a", "A edited");
  answers = {1};
  finish(controller->deletePlan("b"));
  EXPECT_TRUE(container->read(app::planDirtyProvider));
  EXPECT_EQ(settled(app::planReviewProvider("a")).draftPlan->name, "A edited");
  EXPECT_EQ(controller->model().displayedPlanName, "A edited");
}

// A publication while a tile's "More actions" menu is open, of something the menu does not show,
// leaves the menu open with its entries; the user can still choose from it.
TEST_F(ShellControllerTest, AnOpenTileMenuStaysOpenAcrossAnUnrelatedPublication) {
  storePlan(emptyPlan("a"));
  storePlan(emptyPlan("b"));
  start();
  controller->shell()->show();
  settle();
  auto* more = controller->shell()->findChild<QToolButton*>(QStringLiteral("plan-nav-more-a"));
  ASSERT_NE(more, nullptr);
  // A guarded pointer, since a render that rebuilt the tile would delete the menu; the check below
  // then reads null and fails instead of touching a deleted object.
  const QPointer<QMenu> menu = more->menu();
  bool openAfterThePublication = false;
  // Queued before the press because opening the menu does not return until it closes: this check
  // runs inside the menu's own event loop.
  QTimer::singleShot(0, controller.get(), [&] {
    // The user looks at another tab's name: the shell renders again while the menu is open.
    container->notifier(app::planWorkspaceTabProvider)->set(app::PlanWorkspaceTab::simulation);
    settle();
    // The four entries are the tile's actions: solve, duplicate, delete and set as default.
    openAfterThePublication = menu && menu->isVisible() && menu->actions().size() == 4;
    // Closing the menu is what lets the press below return.
    if (menu) menu->close();
  });
  QMouseEvent press(QEvent::MouseButtonPress, more->rect().center(), more->mapToGlobal(more->rect().center()),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(more, &press);
  settle();
  EXPECT_TRUE(openAfterThePublication);
  // Shows that the model did change while the menu was open, so the menu outlasted a real render
  // and not one that was skipped as unchanged.
  EXPECT_EQ(controller->model().workspaceTab, PlanWorkspaceTab::simulation);
  EXPECT_EQ(controller->shell()->findChild<QToolButton*>(QStringLiteral("plan-nav-more-a")), more);
}

TEST_F(ShellControllerTest, SelectionFollowsTheList) {
  storePlan(emptyPlan("a"));
  storePlan(emptyPlan("b"));
  start();
  // An id that is not in the list: the selection falls back to the first plan.
  container->notifier(app::selectedPlanIdProvider)->set("gone");
  settle();
  EXPECT_EQ(selected(), "a");
  EXPECT_EQ(controller->model().effectiveSelectedPlanId, "a");
}

// Nothing is listed and nothing selected, so the destination alone calls for the repair: an open
// workspace has no plan to show.
TEST_F(ShellControllerTest, WithoutPlansTheWorkspaceGivesWayToTheDashboard) {
  start();
  container->notifier(app::navigationProvider)->showPlanWorkspace();
  settle();
  EXPECT_EQ(destination(), app::ShellDestination::dashboard);
  EXPECT_EQ(selected(), std::nullopt);
}

TEST_F(ShellControllerTest, ClosingAsksAboutTheDirtyPlanOrOnlyAboutChangesNotOnDisk) {
  storePlan(emptyPlan("a"));
  start();
  finish(controller->openPlan("a"));
  makeDirty("a", "A edited");

  // The script holds a dismissal here, which counts as Cancel: the question is asked once and the
  // window stays.
  answers = {std::nullopt};  // Cancel
  controller->guards().onWindowClose();
  settle();
  EXPECT_EQ(asked, QStringList{"Unsaved Changes: You have unsaved changes in this plan. Save them before exiting?"});
  EXPECT_EQ(window.destroys, 0);

  // Changes not on disk: that question alone, whatever the plan holds.
  asked.clear();
  // The plan's draft is still dirty here, so the single question below shows that the one about
  // the disk takes the place of the plan's.
  database->setHasUnsavedSessionChanges(true);
  answers = {1};  // Exit
  controller->guards().onWindowClose();
  settle();
  EXPECT_EQ(asked, QStringList{"Exit and lose session changes?: Changes that have not been saved to disk will be lost "
                               "when you exit."});
  EXPECT_EQ(window.destroys, 1);

  // Discard: the draft goes and the window closes.
  asked.clear();
  // With the session on disk again the dirty plan is asked about once more, and the same position
  // 1 now means Discard. The counter goes from 1 to 2 because the fake window outlives its first
  // close.
  database->setHasUnsavedSessionChanges(false);
  answers = {1};
  controller->guards().onWindowClose();
  settle();
  EXPECT_EQ(window.destroys, 2);
  EXPECT_FALSE(container->read(app::planDirtyProvider));
  EXPECT_EQ(settled(app::planReviewProvider("a")).draftPlan->name, "Plan a");
}

// A draft that only changes the columns shown is asked about like any other (quitting would drop
// it), and the question says what it is.
TEST_F(ShellControllerTest, QuittingWithOnlyAChangedColumnChoiceSaysSo) {
  storePlan(emptyPlan("a"));
  start();
  finish(controller->openPlan("a"));
  // Does what makeDirty does, but changes the shown columns and leaves the name alone, so the
  // added sentence in the question can only come from the view selection.
  screens.push_back(container->listen(app::planReviewProvider("a"), [](auto&&, auto&&) {}));
  const app::PlanReviewState state = settled(app::planReviewProvider("a"));
  engine::ProjectionViewSettings view{.selectedFields = std::vector<std::string>{"year", "netWorth", "totalTax"}};
  container->notifier(app::planReviewProvider("a"))
      ->updateDraftPlan(app::testing::share(state.draftPlan->copyWith({.projectionViewSettings = view})));
  settle();

  answers = {std::nullopt};  // Cancel
  controller->guards().onWindowClose();
  settle();
  EXPECT_EQ(asked, QStringList{"Unsaved Changes: You have unsaved changes in this plan. Save them before exiting?\n\n"
                               "Projection view selection changed."});
  EXPECT_EQ(window.destroys, 0);
}

// Plan a's draft stays unsaved while a new plan is made and edited; once the new plan's clean
// publication lowers the flag, quitting still asks, names a, and Save writes a's draft.
TEST_F(ShellControllerTest, QuittingAsksAboutADraftTheFlagNoLongerTellsOfAndSavesIt) {
  storePlan(emptyPlan("a"));
  start();
  finish(controller->openPlan("a"));
  makeDirty("a", "A edited");
  nameAnswer = QStringLiteral("Another");
  finish(controller->createPlan());
  // Creating the plan has selected it, so its id is read from the selection.
  const std::string created = *selected();
  ASSERT_NE(created, "a");
  makeDirty(created, "Another edited");
  // Discarding the second draft publishes a clean plan, which lowers the flag although a's draft
  // is still unsaved. The assertion after it makes sure the test really starts from that state.
  container->notifier(app::planReviewProvider(created))->discard();
  settle();
  ASSERT_FALSE(dirty());

  answers = {2};  // Save
  controller->guards().onWindowClose();
  settle();
  EXPECT_EQ(asked, QStringList{"Unsaved Changes: You have unsaved changes in this plan. Save them before exiting?\n\n"
                               "\u201CA edited\u201D"});
  EXPECT_EQ(window.destroys, 1);
  // Plan a has its edited name on record, while the second plan keeps the name it was created
  // with, as its edit was discarded.
  EXPECT_EQ(planNames(), (std::vector<std::string>{"A edited", "Another"}));
}

// The dialogs a user meets, answered with the mouse: each answer reaches the shell.
TEST_F(ShellControllerTest, NewPlanDuplicateAndDeleteActOnTheAnswersOfTheRealDialogs) {
  storePlan(emptyPlan("a"));
  realDialogs = true;
  start();

  // The operation is started and left waiting on its dialog, so that the test can find the dialog,
  // type and press as a user would, and only then wait for the end.
  Awaited creating(controller->createPlan());
  QDialog* creation = modalDialog("create-plan-dialog");
  testing::type(creation, "create-plan-name", "Retire early");
  press(creation, "Create");
  ASSERT_TRUE(creating.endsWithin());
  settle();
  EXPECT_EQ(planNames(), (std::vector<std::string>{"Plan a", "Retire early"}));
  EXPECT_EQ(controller->model().displayedPlanName, "Retire early");

  Awaited duplicating(controller->duplicatePlan("a"));
  // The suggested name is accepted as it stands, so the copy is called "Plan a (Copy)".
  press(modalDialog("duplicate-plan-dialog"), "Duplicate");
  ASSERT_TRUE(duplicating.endsWithin());
  settle();
  EXPECT_EQ(planNames(), (std::vector<std::string>{"Plan a", "Retire early", "Plan a (Copy)"}));

  // Cancel comes first so that plan a is still there for Delete: three plans remain after the
  // first round and two after the second.
  const std::pair<const char*, size_t> deletions[] = {{"Cancel", 3}, {"Delete", 2}};
  for (const auto& [button, remaining] : deletions) {
    Awaited deleting(controller->deletePlan("a"));
    press(modalDialog("delete-plan-dialog"), button);
    ASSERT_TRUE(deleting.endsWithin()) << button;
    settle();
    EXPECT_EQ(planNames().size(), remaining) << button;
  }
}

// Checks three things for each answer: whether the move reports success, where the shell ends up,
// and what is stored. Cancel stays with the draft, Discard leaves without it, and Save leaves with
// it written.
TEST_F(ShellControllerTest, LeavingADirtyPlanActsOnEachAnswerOfTheRealDialog) {
  storePlan(emptyPlan("a"));
  realDialogs = true;
  start();
  struct Case {
    const char* button;
    const char* edit;
    bool leaves;
    const char* stored;
  };
  // Save comes last because it changes the stored name, which the rows before it expect to be
  // "Plan a" still.
  const Case cases[] = {
      {"Cancel", "A edited", false, "Plan a"},
      {"Discard", "A edited", true, "Plan a"},
      {"Save", "A saved", true, "A saved"},
  };
  for (const Case& c : cases) {
    // Returns to the plan after a round that left it; after Cancel it is still open and nothing is
    // asked.
    finish(controller->openPlan("a"));
    makeDirty("a", c.edit);
    Awaited leaving(controller->openDestination(ShellDestination::history));
    press(modalDialog("unsaved-plan-dialog"), c.button);
    ASSERT_TRUE(leaving.endsWithin()) << c.button;
    EXPECT_EQ(leaving.value(), c.leaves) << c.button;
    settle();
    EXPECT_EQ(destination() == app::ShellDestination::history, c.leaves) << c.button;
    EXPECT_EQ(container->read(app::planDirtyProvider), !c.leaves) << c.button;
    EXPECT_EQ(planNames(), std::vector<std::string>{c.stored}) << c.button;
  }
}

// Every answer, a dismissal included, ends the close sequence: the next close asks again.
TEST_F(ShellControllerTest, QuittingActsOnEachAnswerOfTheRealDialogsAndEndsTheCloseSequence) {
  storePlan(emptyPlan("a"));
  realDialogs = true;
  start();
  finish(controller->openPlan("a"));
  struct Case {
    const char* name;
    // Whether the database reports session changes not on disk, which decides which of the two
    // dialogs must come up.
    bool notOnDisk;
    const char* dialog;
    // None: Escape.
    const char* button;
    bool closes;
    const char* stored;
  };
  // The order matters: the fourth row saves the draft, so the rows after it expect "A saved" on
  // record. Those rows are about the disk alone, as the draft then has the same name as the stored
  // plan.
  const Case cases[] = {
      {"unsaved plan: cancel", false, "unsaved-plan-dialog", "Cancel", false, "Plan a"},
      {"unsaved plan: dismissed", false, "unsaved-plan-dialog", nullptr, false, "Plan a"},
      {"unsaved plan: discard", false, "unsaved-plan-dialog", "Discard", true, "Plan a"},
      {"unsaved plan: save", false, "unsaved-plan-dialog", "Save", true, "A saved"},
      {"changes not on disk: keep working", true, "exit-dialog", "Keep working", false, "A saved"},
      {"changes not on disk: dismissed", true, "exit-dialog", nullptr, false, "A saved"},
      {"changes not on disk: exit", true, "exit-dialog", "Exit", true, "A saved"},
  };
  for (const Case& c : cases) {
    makeDirty("a", "A saved");
    database->setHasUnsavedSessionChanges(c.notOnDisk);
    // The counter is reset in each round, so it reads 1 or 0 for that close alone.
    window.destroys = 0;
    controller->guards().onWindowClose();
    QDialog* dialog = modalDialog(c.dialog);
    ASSERT_NE(dialog, nullptr) << c.name;
    if (c.button) {
      press(dialog, c.button);
    } else {
      QTest::keyClick(dialog, Qt::Key_Escape);
    }
    // Waits for the sequence to end, not just for the dialog to go: a dismissal that left it in
    // progress would make this time out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller->guards().closeInProgress(); })) << c.name;
    settle();
    EXPECT_EQ(window.destroys, c.closes ? 1 : 0) << c.name;
    EXPECT_EQ(planNames(), std::vector<std::string>{c.stored}) << c.name;
  }
}

TEST_F(ShellControllerTest, APlanIsListedWithTheYearsItsRunCovers) {
  // The stored window closes in 2065; a household member born 1985 whom the plan gives 92 years
  // carries its runs to the end of 2077.
  storePlan(engine::testing::planOf(
      2026, 2065, {{"id", "long"}, {"milestones", {{"users", {{{"userId", "u1"}, {"longevityAge", 92}}}}}}}));
  start();
  ASSERT_EQ(controller->model().plans.size(), 1u);
  // No household has been saved yet, so there is no birth year to count from and the stored window
  // is shown.
  EXPECT_EQ(controller->model().plans.front().dateRange, "2026-01-01 - 2065-12-31");
  engine::UserAccountContext household = app::testing::household({app::testing::member("u1", 1985, 3)}, "u1");
  ASSERT_FALSE(run(app::saveHouseholdSettings(
                       *container, {.userContext = std::make_shared<const engine::UserAccountContext>(household)}, {}))
                   .hasError());
  settle();
  // The member's last year is 1985 + 92 = 2077, later than the stored 2065, so the end of the
  // range moves. It does so without the plan being edited, because the list is built again when
  // the settings change.
  EXPECT_EQ(controller->model().plans.front().dateRange, "2026-01-01 - 2077-12-31");
}

// Calls the dialog on its own, without a controller, over a household that is set up and current
// financials that are not. The parts that are ready show as such, and the missing one offers a
// button.
TEST_F(ShellControllerTest, TheNewPlanDialogShowsWhatIsSetUpAndLeadsToTheRest) {
  engine::UserAccountContext household = app::testing::household({app::testing::member("u1", 1970, 6)}, "u1");
  household.stateCode = "CA";
  storeSettings(app::GlobalSettings{}.copyWith(
      {.userContext = std::make_shared<const engine::UserAccountContext>(std::move(household))}));
  settled(app::globalSettingsProvider);
  settled(app::currentFinancialStateProvider);
  screens.push_back(container->listen(app::navigationProvider, [](auto&&, auto&&) {}));
  QWidget parent;
  // The task runs up to its first wait at once, so the dialog already exists when the call returns
  // and can be searched for.
  auto answer = askForNewPlan(&parent, *container);
  auto* dialog = parent.findChild<CreatePlanDialog*>("create-plan-dialog");
  ASSERT_NE(dialog, nullptr);
  EXPECT_NE(dialog->findChild<QWidget*>("starting-point-ready-household"), nullptr);
  EXPECT_NE(dialog->findChild<QWidget*>("starting-point-ready-default-assumptions"), nullptr);
  auto* setUp = dialog->findChild<QPushButton*>("starting-point-set-up-current-financials");
  ASSERT_NE(setUp, nullptr);
  setUp->click();
  // Leaving to set up the financials ends the question without a name, the same as cancelling, so
  // no plan is created.
  EXPECT_EQ(QCoro::waitFor(std::move(answer)), std::nullopt);
  EXPECT_EQ(destination(), app::ShellDestination::currentFinancials);
}

// The two texts differ only in their last word, which tells a move within the app from quitting
// it.
const QString beforeContinuing = "Unsaved Changes: You have unsaved changes in this plan. Save them before continuing?";
const QString beforeExiting = "Unsaved Changes: You have unsaved changes in this plan. Save them before exiting?";

// Every way out of a plan with unsaved changes asks first, the Projection tab's own ways out
// too: "Cancel" keeps the plan open with its changes, "Discard" lets the user go.
TEST_F(ShellControllerTest, EveryWayOutOfADirtyPlanAsksFirst) {
  // Runs each way out twice from the same start, first with Cancel and then with Discard. The
  // app's own pages are needed because several of the ways out are buttons on the projection page.
  storePlan(emptyPlan("a"));
  storePlan(emptyPlan("b"));
  appPages = true;
  start();
  using D = app::ShellDestination;
  struct Case {
    // The name shows in the trace of a failure, leave makes the move, and arrivesAt is where it
    // must end when the draft is discarded.
    const char* name;
    std::function<void()> leave;
    D arrivesAt;
  };
  const Case cases[] = {
      {"a sidebar destination", [&] { controller->callbacks().openDestination(D::history); }, D::history},
      {"another plan", [&] { controller->callbacks().openPlan("b"); }, D::planWorkspace},
      {"the plan tile's question", [&] { controller->callbacks().planAction(PlanTileAction::solve, "a"); }, D::solver},
      {"Open Settings on the tax-profile card", [&] { find<QPushButton>("tax-profile-open-settings")->click(); },
       D::settings},
      {"the Current Financials cue", [&] { find<QPushButton>("shared-financials-open")->click(); },
       D::currentFinancials},
      {"Answer a question about this plan", [&] { find<QPushButton>("solve-from-plan-button")->click(); }, D::solver},
  };
  for (const Case& c : cases) {
    for (const int answer : {0, 1}) {
      SCOPED_TRACE(std::string(c.name) + (answer == 0 ? ", cancel" : ", discard"));
      // Brings plan a back to the front before each round, as the round before may have ended on
      // another page or plan. The recorded questions are cleared afterwards, so only the way out
      // under test counts.
      finish(controller->openPlan("a"));
      makeDirty("a", "A edited");
      asked.clear();
      answers = {answer};
      c.leave();
      settle();
      // Compares the whole list, so being asked twice fails as well as not being asked.
      EXPECT_EQ(asked, QStringList{beforeContinuing});
      // After Cancel nothing may have changed: same page, same plan, draft still unsaved.
      if (answer == 0) {
        EXPECT_EQ(destination(), D::planWorkspace);
        EXPECT_EQ(selected(), "a");
        EXPECT_TRUE(dirty());
      } else {
        EXPECT_EQ(destination(), c.arrivesAt);
        EXPECT_FALSE(dirty());
      }
    }
  }
  // Quitting asks the same way.
  finish(controller->openPlan("a"));
  makeDirty("a", "A edited");
  asked.clear();
  answers = {0};
  controller->guards().onWindowClose();
  settle();
  EXPECT_EQ(asked, QStringList{beforeExiting});
  EXPECT_EQ(window.destroys, 0);
}

// A plan's unsaved changes ask before another plan opens even while another page shows, as the
// move is made before the page of the plan that opens is built.
TEST_F(ShellControllerTest, OpeningAnotherPlanFromAnotherPageAsksWhileThePlanIsDirty) {
  storePlan(emptyPlan("a"));
  storePlan(emptyPlan("b"));
  appPages = true;
  start();
  finish(controller->openPlan("a"));
  // The plan is left while it is still clean, which asks nothing, and gets its unsaved change only
  // once the dashboard shows.
  ASSERT_TRUE(run(controller->openDestination(app::ShellDestination::dashboard)).value());
  settle();
  makeDirty("a", "A edited");
  // Cancel goes first because it keeps the draft, which the Discard round then needs.
  for (const int answer : {0, 1}) {
    SCOPED_TRACE(answer == 0 ? "cancel" : "discard");
    asked.clear();
    answers = {answer};
    finish(controller->openPlan("b"));
    EXPECT_EQ(asked, QStringList{beforeContinuing});
    EXPECT_EQ(selected(), answer == 0 ? "a" : "b");
    EXPECT_EQ(destination(), answer == 0 ? app::ShellDestination::dashboard : app::ShellDestination::planWorkspace);
    EXPECT_EQ(dirty(), answer == 0);
  }
}

// Moves within the plan, and a new plan, ask nothing: the draft stays unsaved.
TEST_F(ShellControllerTest, MovesWithinADirtyPlanAndANewPlanAskNothing) {
  storePlan(emptyPlan("a"));
  appPages = true;
  start();
  finish(controller->openPlan("a"));
  makeDirty("a", "A edited");
  struct Case {
    const char* name;
    std::function<void()> move;
    app::PlanWorkspaceTab tab;
  };
  // The rows build on each other: the second opens the same plan again and expects the cash flow
  // tab that the first one set, as reopening the plan leaves the tab alone.
  const Case cases[] = {
      {"another tab", [&] { controller->callbacks().setWorkspaceTab(app::PlanWorkspaceTab::cashFlow); },
       app::PlanWorkspaceTab::cashFlow},
      {"the same plan again", [&] { controller->callbacks().openPlan("a"); }, app::PlanWorkspaceTab::cashFlow},
      {"back to the projection", [&] { controller->callbacks().setWorkspaceTab(app::PlanWorkspaceTab::projection); },
       app::PlanWorkspaceTab::projection},
      {"Plan Settings of the assumptions", [&] { find<QPushButton>("key-assumptions-plan-settings")->click(); },
       app::PlanWorkspaceTab::assumptions},
  };
  for (const Case& c : cases) {
    c.move();
    settle();
    EXPECT_EQ(destination(), app::ShellDestination::planWorkspace) << c.name;
    EXPECT_EQ(container->read(app::planWorkspaceTabProvider), c.tab) << c.name;
  }
  nameAnswer = QStringLiteral("Another");
  finish(controller->createPlan());
  EXPECT_TRUE(asked.isEmpty());
  EXPECT_EQ(planNames(), (std::vector<std::string>{"Plan a", "Another"}));
  // Asks about plan a by its id, because the new plan is the one selected now.
  EXPECT_TRUE(container->notifier(app::planDirtyProvider)->isDirty("a"));
}

// The Settings page's guard is asked in the program as it is, from the registry the page
// registers with, before leaving Settings and before quitting there.
TEST_F(ShellControllerTest, TheSettingsGuardIsAskedBeforeLeavingSettingsAndBeforeQuittingThere) {
  start();
  // The guard captures both locals by reference: the counter shows how often it was asked, and the
  // flag decides its answer from one step to the next.
  int asks = 0;
  bool leaves = false;
  const auto guard =
      std::make_shared<const app::SettingsNavigationGuard>(app::SettingsNavigationGuard{[] { return true; },
                                                                                        [&]() -> QCoro::Task<bool> {
                                                                                          ++asks;
                                                                                          co_return leaves;
                                                                                        }});
  // Registered before Settings is opened, so the zero below shows that entering the page does not
  // ask.
  container->read(app::settingsNavigationGuardRegistryProvider)->registerGuard(guard);
  controller->callbacks().openDestination(app::ShellDestination::settings);
  settle();
  ASSERT_EQ(destination(), app::ShellDestination::settings);
  EXPECT_EQ(asks, 0);

  // The guard refuses, so the move and the close after it each ask once and leave everything in
  // place.
  controller->callbacks().openDestination(app::ShellDestination::dashboard);
  settle();
  EXPECT_EQ(asks, 1);
  EXPECT_EQ(destination(), app::ShellDestination::settings);
  controller->guards().onWindowClose();
  settle();
  EXPECT_EQ(asks, 2);
  EXPECT_EQ(window.destroys, 0);

  // The guard now agrees, and the same close goes through.
  leaves = true;
  controller->guards().onWindowClose();
  settle();
  EXPECT_EQ(window.destroys, 1);
}

// Opens stored data whose key takes a second to read and requires the event loop to go on turning
// meanwhile. A read made on the loop's own thread would hold the timer back for that second.
TEST(ShellStartTest, TheEventLoopKeepsTurningWhileTheKeyStoreIsSlow) {
  NavigationSurface::setAnimationsEnabled(false);
  app::testing::ScratchFolder scratch;
  auto keys = std::make_shared<app::testing::InMemoryDatabaseKeyStore>();
  const std::vector<app::reactive::Override> overrides{
      app::databaseKeyStoreProvider.overrideWithValue(std::shared_ptr<app::DatabaseKeyStore>(keys)),
      app::domainDatabasePathProvider.overrideWithValue(scratch.path("kestrova.sqlite"))};
  {
    // A stored file, so that the next start must read its key.
    app::reactive::ProviderContainer first(overrides);
    ASSERT_FALSE(
        app::testing::waitForOutcome(first.notifier(app::plansProvider)->create(app::testing::share(emptyPlan("a"))))
            .hasError());
  }
  // Set only now, so that writing the plan above is not slowed down; the next container has to
  // read the key again.
  keys->readDelay = std::chrono::milliseconds(1000);
  app::reactive::ProviderContainer container(overrides);
  int ticks = 0;
  QTimer timer;
  timer.setInterval(50);
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start();
  ShellControllerOptions options;
  options.routes = testing::framePageRoutes();
  ShellController controller(container, std::move(options));
  // A generous limit that only keeps a failing run from hanging; the loop ends as soon as the plan
  // is listed.
  const QDeadlineTimer deadline(20'000);
  while (controller.model().plans.empty() && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  ASSERT_EQ(controller.model().plans.size(), 1u);
  // The shell was built at once and the timer kept firing while the key was read.
  EXPECT_GE(ticks, 3);
}

// The real database container over a scratch folder, with a keyring that fails once the shell
// starts, as one without a Secret Service does; the shell at 800 x 600.
class LockedKeyringTest : public ::testing::Test {
 protected:
  void SetUp() override { NavigationSurface::setAnimationsEnabled(false); }
  void TearDown() override {
    if (controller) delete controller->shell();
  }

  // Each container made from these shares the one key store and the one file, so a later container
  // finds what an earlier one stored.
  std::vector<app::reactive::Override> overrides() {
    return {app::databaseKeyStoreProvider.overrideWithValue(std::shared_ptr<app::DatabaseKeyStore>(keys)),
            app::domainDatabasePathProvider.overrideWithValue(scratch.path("kestrova.sqlite"))};
  }
  // The container lives only within this function, so the store is let go before start() opens the
  // same file.
  void storePlanWhileTheKeyringWorks() {
    app::reactive::ProviderContainer first(overrides());
    ASSERT_FALSE(
        app::testing::waitForOutcome(first.notifier(app::plansProvider)->create(app::testing::share(emptyPlan("a"))))
            .hasError());
  }
  void start() {
    // Set before the container is made, so that the first read of the key already fails.
    keys->failReads = true;
    container = std::make_unique<app::reactive::ProviderContainer>(overrides());
    ShellControllerOptions options;
    options.routes = testing::framePageRoutes();
    options.guards.closeController = &window;
    // Each question is recorded and then dismissed, so a close that has to ask never destroys the
    // window in these tests.
    options.guards.ask = [this](QWidget*, const DialogQuestion& question) -> QCoro::Task<std::optional<int>> {
      asked << question.title + ": " + question.text;
      co_return std::nullopt;
    };
    controller = std::make_unique<ShellController>(*container, std::move(options));
    controller->shell()->resize(800, 600);
    controller->shell()->show();
    // Waits for the plans to have either loaded or failed, as both occur here: an empty folder
    // loads, and a stored file without its key fails.
    ASSERT_TRUE(waitUntil([&] { return !container->read(app::plansProvider).isLoading(); }));
  }
  static bool fails(QCoro::Task<> task) { return app::testing::waitForOutcome(std::move(task)).hasError(); }
  // Gives up after five seconds. The events are processed once more at the end so that a render
  // queued by the last change can run, and the result is the condition as it stands then.
  static bool waitUntil(const std::function<bool()>& done) {
    const QDeadlineTimer deadline(5'000);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::processEvents();
    return done();
  }
  template <typename T = QWidget>
  T* find(const char* key) const {
    return controller->shell()->findChild<T*>(QString::fromUtf8(key));
  }
  // The locked data's panel, its message whole inside the shell, and the sidebar's word for it.
  void expectTheLockedPanel() {
    ASSERT_TRUE(waitUntil([&] { return find<QLabel>("app-error-message") != nullptr; }));
    QLabel* message = find<QLabel>("app-error-message");
    EXPECT_EQ(message->text(), QString::fromUtf8(Texts::unlockMessage));
    EXPECT_TRUE(message->isVisible());
    // A wrapped label that is given less height than its text needs would be cut off, so the
    // height is compared with what the text takes at this width.
    EXPECT_GE(message->height(), message->heightForWidth(message->width()));
    // The label's place is worked out in the shell's own coordinates, so that the next check can
    // tell whether all of it lies inside the window.
    const QRect placed(message->mapTo(controller->shell(), QPoint(0, 0)), message->size());
    EXPECT_TRUE(controller->shell()->rect().contains(placed));
    // Locked data must not look like an empty list.
    EXPECT_EQ(find("sidebar-no-plans"), nullptr);
    ASSERT_NE(find<QLabel>("sidebar-plans-locked"), nullptr);
    EXPECT_EQ(find<QLabel>("sidebar-plans-locked")->text(), QString::fromUtf8(Texts::plansLocked));
  }
  // Clears the recorded questions first, so that they belong to this close alone, and waits until
  // the close sequence has ended either way.
  void quit() {
    asked.clear();
    controller->guards().onWindowClose();
    waitUntil([&] { return !controller->guards().closeInProgress(); });
  }

  app::testing::ScratchFolder scratch;
  std::shared_ptr<app::testing::InMemoryDatabaseKeyStore> keys =
      std::make_shared<app::testing::InMemoryDatabaseKeyStore>();
  FakeCloseController window;
  QStringList asked;
  std::unique_ptr<app::reactive::ProviderContainer> container;
  // Declared after the container and the window, both of which it refers to, so it is destroyed
  // before them.
  std::unique_ptr<ShellController> controller;
};

TEST_F(LockedKeyringTest, WithoutDataTheFirstWriteLocksTheDataAndQuittingNamesWhatIsLost) {
  start();
  // The window's bounds are the first write, at start: the keyring's failure shows at once.
  const std::shared_ptr<app::TavorinDatabase> database = container->read(app::tavorinDatabaseProvider);
  const app::WindowStateSnapshot bounds{10, 10, 800, 600, false};
  // The write needs the key, which cannot be read, so it fails; the plans themselves have loaded,
  // and it is the raised notice that brings up the panel.
  EXPECT_TRUE(fails(app::LocalPreferencesRepository(database.get())
                        .setJson(app::WindowStateSnapshot::preferenceKey, bounds.toJson())));
  expectTheLockedPanel();
  quit();
  EXPECT_TRUE(asked.isEmpty());  // the bounds are not the user's work
  EXPECT_EQ(window.destroys, 1);

  // A plan made now lives in this session only, and quitting says so.
  EXPECT_TRUE(
      app::testing::waitForOutcome(container->notifier(app::plansProvider)->create(app::testing::share(emptyPlan("b"))))
          .hasError());
  quit();
  EXPECT_EQ(asked, QStringList{"Exit and lose session changes?: Changes that have not been saved to disk will be lost "
                               "when you exit."});
  // Still 1 from the close before: the question was dismissed, so this close was called off.
  EXPECT_EQ(window.destroys, 1);

  // The keyring answers again: "Retry" copies the session to disk and the panel goes.
  keys->failReads = false;
  // The plans are loaded here, so the retry writes out the session that is in memory and does not
  // open the data again. Plan b is therefore still listed afterwards.
  find<QPushButton>("app-error-retry")->click();
  ASSERT_TRUE(waitUntil([&] { return !database->hasUnsavedSessionChanges(); }));
  EXPECT_EQ(find("app-error-message"), nullptr);
  ASSERT_EQ(controller->model().plans.size(), 1u);
  EXPECT_EQ(controller->model().plans.front().name, "Plan b");
  quit();
  EXPECT_TRUE(asked.isEmpty());
  EXPECT_EQ(window.destroys, 2);
}

// The counterpart to the test above: here the plans could not be loaded, so the retry builds the
// database again and the stored plan appears.
TEST_F(LockedKeyringTest, WithStoredDataTheLockedPanelShowsWholeUntilTheKeyringAnswers) {
  storePlanWhileTheKeyringWorks();
  start();
  EXPECT_TRUE(container->read(app::plansProvider).hasError());
  expectTheLockedPanel();
  quit();
  EXPECT_TRUE(asked.isEmpty());  // nothing was loaded, so nothing can be lost
  EXPECT_EQ(window.destroys, 1);

  keys->failReads = false;
  find<QPushButton>("app-error-retry")->click();
  ASSERT_TRUE(waitUntil([&] { return controller->model().plans.size() == 1; }));
  EXPECT_EQ(find("app-error-message"), nullptr);
  EXPECT_EQ(find("sidebar-plans-locked"), nullptr);
}

// A data folder that cannot be used at start (its rights cannot be set), and later can: the
// failure never keeps the app from closing, and "Retry" looks at the folder again.
TEST(UnusableDataFolderTest, QuittingCloseAndRetryLoadsOnceTheFolderCanBeUsed) {
  NavigationSurface::setAnimationsEnabled(false);
  app::testing::ScratchFolder scratch;
  // The path provider's closure reads this by reference whenever it is built, so changing it later
  // takes effect only once a retry has it built again.
  bool folderUsable = false;
  app::reactive::ProviderContainer container(
      {app::databaseKeyStoreProvider.overrideWithValue(
           std::shared_ptr<app::DatabaseKeyStore>(std::make_shared<app::testing::InMemoryDatabaseKeyStore>())),
       app::domainDatabasePathProvider.overrideWith([&](app::reactive::Ref&) {
         if (!folderUsable) {
           throw std::filesystem::filesystem_error("cannot set permissions", scratch.path(""),
                                                   std::make_error_code(std::errc::operation_not_permitted));
         }
         return scratch.path("kestrova.sqlite");
       })});
  FakeCloseController window;
  QStringList unexpected;
  ShellControllerOptions options;
  options.routes = testing::framePageRoutes();
  options.guards.closeController = &window;
  options.guards.showUnexpectedError = [&](const std::exception&, const QString& action) { unexpected << action; };
  ShellController controller(container, std::move(options));
  // Declared after the controller and so destroyed before it, as the shell's callbacks need the
  // controller.
  const std::unique_ptr<QWidget> shell(controller.shell());
  shell->resize(800, 600);
  shell->show();
  const auto waitUntil = [](const std::function<bool()>& done) {
    const QDeadlineTimer deadline(5'000);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
  };
  // A label that exists but is hidden counts as no message, so an empty result means that the user
  // sees none.
  const auto shownMessage = [&] {
    const auto* message = shell->findChild<QLabel*>(QStringLiteral("app-error-message"));
    return message && message->isVisible() ? message->text() : QString();
  };
  ASSERT_TRUE(waitUntil([&] { return !shownMessage().isEmpty(); }));
  EXPECT_EQ(shownMessage(), "Unable to load plans. Please try again.");

  // Closes twice, since the second can only go through if the first ended its sequence. The failed
  // load may neither block the close nor be reported as an unexpected error.
  for (int attempt = 1; attempt <= 2; ++attempt) {
    controller.guards().onWindowClose();
    ASSERT_TRUE(waitUntil([&] { return !controller.guards().closeInProgress(); }));
    EXPECT_EQ(window.destroys, attempt);
  }
  EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join(", ").toStdString();

  folderUsable = true;
  // This failure is not a locked one, so the retry takes the branch that loads the plans again,
  // which asks for the path once more.
  shell->findChild<QPushButton*>(QStringLiteral("app-error-retry"))->click();
  ASSERT_TRUE(waitUntil([&] { return controller.model().plansState == ShellViewModel::PlansState::loaded; }));
  EXPECT_TRUE(shownMessage().isEmpty());
  // Goes on to store a plan, so that the recovery covers writing to the folder and not just an
  // empty list.
  ASSERT_FALSE(
      app::testing::waitForOutcome(container.notifier(app::plansProvider)->create(app::testing::share(emptyPlan("a"))))
          .hasError());
  EXPECT_TRUE(std::filesystem::exists(scratch.path("kestrova.sqlite")));
  EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join(", ").toStdString();
}

// A session database whose open fails because the key store has not answered in time, and the
// database the next open gives, holding one plan, once it has.
class PendingKeyReadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NavigationSurface::setAnimationsEnabled(false);
    // The plan goes straight into the second database through its repository, so it can only be
    // listed after the data has been opened again.
    app::testing::waitForTask(app::PlansRepository(unlocked.get()).create(emptyPlan("a")));
  }
  void TearDown() override {
    if (controller) delete controller->shell();
  }

  void start() {
    ShellControllerOptions options;
    options.routes = testing::framePageRoutes();
    controller = std::make_unique<ShellController>(container, std::move(options));
    // Waits for the model and not for the provider, so the failure has been seen and rendered, and
    // the wait for the key is under way when a test goes on.
    ASSERT_TRUE(waitUntil([&] { return controller->model().dataLocked; }));
  }
  static bool waitUntil(const std::function<bool()>& done) {
    const QDeadlineTimer deadline(5'000);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
  }
  // Linux lists one entry for each thread of the process in this folder.
  static int threadCount() {
    return static_cast<int>(std::distance(std::filesystem::directory_iterator("/proc/self/task"), {}));
  }

  // The test itself decides when the key store answers. The future is shared because the failure
  // carries a copy of it, which the controller then looks at.
  std::promise<void> keyStoreAnswer;
  std::shared_future<void> keyStoreAnswered = keyStoreAnswer.get_future().share();
  // Counts how often the database provider was built: 1 is the start, and 2 means the data was
  // opened again.
  int databaseBuilds = 0;
  std::shared_ptr<app::TavorinDatabase> unlocked =
      std::make_shared<app::TavorinDatabase>(app::TavorinDatabase::inMemory());
  app::reactive::ProviderContainer container{
      {app::tavorinDatabaseProvider.overrideWith([this](app::reactive::Ref& ref) {
        ref.keepAlive();
        // The count is raised after the comparison: the first build sees 0 and goes on to the
        // locked database, and each later one gets the unlocked one.
        if (databaseBuilds++ > 0) return unlocked;
        auto locked = std::make_shared<app::TavorinDatabase>(app::TavorinDatabase::inMemory());
        // The hook throws when the database is about to open, as a store does whose key read is
        // still running.
        locked->setBeforeOpenHook(
            [pending = keyStoreAnswered](app::TavorinDatabase&) { throw app::DomainDatabaseLocked(pending); });
        return locked;
      })}};
  std::unique_ptr<ShellController> controller;
};

TEST_F(PendingKeyReadTest, ALockedStoreThatLaterAnswersOpensTheDataAgainByItself) {
  start();
  EXPECT_TRUE(container.read(app::plansProvider).hasError());
  EXPECT_EQ(databaseBuilds, 1);

  // Nobody presses Retry: the controller's timer finds the read finished and has the database
  // built again.
  keyStoreAnswer.set_value();
  ASSERT_TRUE(waitUntil([&] { return controller->model().plans.size() == 1; }));
  EXPECT_FALSE(controller->model().dataLocked);
  // Exactly one more build: the finished read must not open the data again on each tick of the
  // timer.
  EXPECT_EQ(databaseBuilds, 2);
}

TEST_F(PendingKeyReadTest, AShellDestroyedWhileTheKeyReadRunsLeavesNothingWaitingOnIt) {
  // Counted before the shell starts, so a thread set to wait on the key read would show as one
  // more.
  const int threads = threadCount();
  start();
  EXPECT_EQ(threadCount(), threads) << "a thread waits on the key read";
  // The shell goes first and then the controller, whose timer goes with it.
  delete controller->shell();
  controller.reset();
  EXPECT_EQ(threadCount(), threads);

  // The answer comes after the shell has gone: nothing opens the data again.
  keyStoreAnswer.set_value();
  // Waits longer than two of the timer's 200 ms intervals, so a look at the read that had outlived
  // the controller would have come by now.
  QTest::qWait(500);
  EXPECT_EQ(databaseBuilds, 1);
}

}  // namespace
}  // namespace kestrova::ui
