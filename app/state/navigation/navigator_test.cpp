/*
 * Tests the navigator against a container with two stored plans, "a" and "b". Checks made by the
 * fixture write their name to a shared log, keep the move they were given and take their answer
 * from a script, so a test can compare who was asked, in what order and about what. Where timing
 * matters, a completer holds a check open while the test drops registrations or starts another
 * move. Most tests run a move to its end and then read page, plan and tab back from the container.
 * The last test checks the description of a move by itself, without a container.
 */
#include "app/state/navigation/navigator.h"

#include <deque>

#include "app/state/core/analytics_event_sink.h"
#include "app/state/core/state_test_support.h"
#include "app/state/navigation/settings_navigation_guard.h"
#include "app/state/plans/plans_provider.h"
#include "app/workers/completer.h"

namespace kestrova::app {
namespace {

using testing::emptyPlan;
using testing::runQueuedTurns;

// The navigator over two stored plans, with checks that record the moves they see and answer
// from a script.
class NavigatorTest : public testing::StateTest {
 protected:
  // These tests look at state, not at usage events, so the sink discards them.
  NavigatorTest()
      : StateTest({analyticsEventSinkProvider.overrideWithValue([](const std::string&, const engine::Json&) {})}) {}

  void SetUp() override {
    storePlan(emptyPlan("a"));
    storePlan(emptyPlan("b"));
    // Settled before a test begins, so that a move can already name the first plan as the one
    // shown.
    settled(plansProvider);
  }

  std::shared_ptr<Navigator> navigator() { return container->notifier(navigatorProvider); }
  NavigationState navigation() { return container->read(navigationProvider); }
  std::optional<std::string> selected() { return container->read(selectedPlanIdProvider); }

  // A check named `name` that logs itself and answers the next scripted answer (true without one).
  LeaveCheck recording(std::string name) {
    return [this, name](PendingMove move) -> QCoro::Task<bool> {
      log.push_back(name);
      moves.push_back(move);
      // The script is used up from the front: with {false} the first check asked refuses and later
      // ones allow.
      const bool allowed = answers.empty() || answers.front();
      if (!answers.empty()) answers.pop_front();
      co_return allowed;
    };
  }
  // The Settings page's guard, with unsaved changes, answering `allowed`.
  void registerSettingsGuard(bool allowed) {
    // Always reports unsaved changes, so leaving Settings has to reach the confirm step, which
    // logs "settings". A log without that entry therefore proves that the guard was not asked.
    settingsGuard =
        std::make_shared<const SettingsNavigationGuard>(SettingsNavigationGuard{[] { return true; },
                                                                                [this, allowed]() -> QCoro::Task<bool> {
                                                                                  log.push_back("settings");
                                                                                  co_return allowed;
                                                                                }});
    container->read(settingsNavigationGuardRegistryProvider)->registerGuard(settingsGuard);
  }
  // Runs the move to its end, waits included, and gives its answer.
  bool go(NavigationRequest request) { return run(navigator()->go(std::move(request))).value(); }

  std::vector<std::string> log;
  std::vector<PendingMove> moves;
  std::deque<bool> answers;
  SettingsNavigationGuardPtr settingsGuard;
  std::vector<reactive::Subscription> screens;
};

TEST_F(NavigatorTest, APlanTabIsSetPlanFirstThenTabThenDestinationAndOnlyAfterTheChecks) {
  // What the shell sees at the moment the destination changes.
  std::optional<std::string> selectedWhenShown;
  std::optional<PlanWorkspaceTab> tabWhenShown;
  // Reads plan and tab inside the listener, because a read after the move would give the same
  // values whatever the order of the writes.
  screens.push_back(container->listen(navigationProvider, [&](const auto&, const auto&) {
    selectedWhenShown = selected();
    tabWhenShown = container->read(planWorkspaceTabProvider);
  }));
  // Must stay in a named local: the check is dropped when its registration is destroyed.
  const LeaveCheckRegistration check = navigator()->registerLeaveCheck(recording("page"));

  // One refusal only. It is used up by the first move, so the same request passes the second time.
  answers = {false};
  EXPECT_FALSE(go({.planId = "b", .workspaceTab = PlanWorkspaceTab::cashFlow}));
  EXPECT_EQ(navigation().destination, ShellDestination::dashboard);
  // Neither plan nor tab was touched, which shows that nothing is written before the checks have
  // answered.
  EXPECT_EQ(selected(), std::nullopt);
  EXPECT_EQ(container->read(planWorkspaceTabProvider), PlanWorkspaceTab::projection);

  EXPECT_TRUE(go({.planId = "b", .workspaceTab = PlanWorkspaceTab::cashFlow}));
  EXPECT_EQ(navigation().destination, ShellDestination::planWorkspace);
  EXPECT_EQ(selectedWhenShown, "b");
  EXPECT_EQ(tabWhenShown, PlanWorkspaceTab::cashFlow);

  // The refused move was recorded too.
  ASSERT_EQ(moves.size(), 2u);
  const PendingMove& seen = moves.back();
  EXPECT_EQ(seen.from, ShellDestination::dashboard);
  EXPECT_EQ(seen.to, ShellDestination::planWorkspace);
  // Without a selection the first plan is the one shown.
  EXPECT_EQ(seen.fromPlanId, "a");
  EXPECT_EQ(seen.toPlanId, "b");
  EXPECT_FALSE(seen.closing);
  EXPECT_TRUE(seen.switchesPlans());
  // The move goes to the workspace from the dashboard, so it does not leave the workspace.
  EXPECT_FALSE(seen.leaves(ShellDestination::planWorkspace));
}

TEST_F(NavigatorTest, ChecksRunInTheirOrderAndTheFirstRefusalEndsTheMove) {
  struct Case {
    const char* name;
    ShellDestination from;
    bool closing;
    std::deque<bool> answers;
    bool settingsAllows;
    std::vector<std::string> log;
    bool allowed;
  };
  using D = ShellDestination;
  // Each row gives the starting page, whether the app quits, the scripted answers, the guard's
  // answer, the expected log and the result. In "quitting, a page stays", {true, false} lets the
  // first check pass and the second refuse, so the Settings guard is not reached. In "quitting
  // elsewhere" the guard would refuse, but History is shown, so it is not asked and quitting is
  // allowed.
  const Case cases[] = {
      {"leaving Settings", D::settings, false, {}, true, {"settings", "first", "second"}, true},
      {"Settings stays", D::settings, false, {}, false, {"settings"}, false},
      {"the first page stays", D::settings, false, {false}, true, {"settings", "first"}, false},
      {"leaving another page", D::history, false, {}, true, {"first", "second"}, true},
      {"quitting on Settings", D::settings, true, {}, true, {"first", "second", "settings"}, true},
      {"quitting, a page stays", D::settings, true, {true, false}, true, {"first", "second"}, false},
      {"quitting elsewhere", D::history, true, {}, false, {"first", "second"}, true},
  };
  for (const Case& c : cases) {
    log.clear();
    // The starting page is set on the notifier itself, so no check runs and the log stays empty
    // until the move under test.
    container->notifier(navigationProvider)->showHistory();
    if (c.from == D::settings) container->notifier(navigationProvider)->showSettings();
    // Registered anew for each row, as its answer is fixed on creation; the single "settings" in
    // the logs shows that guards of earlier rows are not asked as well.
    registerSettingsGuard(c.settingsAllows);
    const LeaveCheckRegistration first = navigator()->registerLeaveCheck(recording("first"));
    const LeaveCheckRegistration second = navigator()->registerLeaveCheck(recording("second"));
    answers = c.answers;
    const bool allowed = c.closing ? run(navigator()->confirmClose()).value() : go({.destination = D::dashboard});
    EXPECT_EQ(log, c.log) << c.name;
    EXPECT_EQ(allowed, c.allowed) << c.name;
    // Quitting only asks and a refused move writes nothing, so in both cases the starting page
    // remains.
    const D expected = c.closing || !c.allowed ? c.from : D::dashboard;
    EXPECT_EQ(navigation().destination, expected) << c.name;
  }
}

TEST_F(NavigatorTest, MovesWithinSettingsAndQuittingElsewhereNeverAskItsGuard) {
  registerSettingsGuard(false);
  // Starts from the dashboard, so even a refusing guard does not stand in the way of entering
  // Settings.
  EXPECT_TRUE(run(navigator()->openSettings(SettingsTab::about)).value());
  EXPECT_EQ(container->read(settingsTabProvider), SettingsTab::about);
  // A tab of Settings, from Settings: no question.
  EXPECT_TRUE(run(navigator()->openSettings(SettingsTab::preferences)).value());
  // Names the page but no tab: this resets the tab to Household and still counts as staying within
  // Settings.
  EXPECT_TRUE(go({.destination = ShellDestination::settings}));
  EXPECT_EQ(container->read(settingsTabProvider), SettingsTab::household);
  EXPECT_TRUE(log.empty());
  // The first move that really leaves Settings, so the guard is asked once and refuses.
  EXPECT_FALSE(go({.destination = ShellDestination::help}));
  EXPECT_EQ(log, std::vector<std::string>{"settings"});
}

TEST_F(NavigatorTest, ADroppedCheckIsNotAskedEvenWhenItWasDroppedWhileAnotherWaited) {
  // Keeps the first check waiting until the test completes it, which leaves time to drop the
  // second one.
  workers::Completer<bool> firstAnswer;
  LeaveCheckRegistration first = navigator()->registerLeaveCheck([&](PendingMove) -> QCoro::Task<bool> {
    log.push_back("first");
    co_return co_await firstAnswer.future();
  });
  LeaveCheckRegistration second = navigator()->registerLeaveCheck(recording("second"));
  LeaveCheckRegistration moved = navigator()->registerLeaveCheck(recording("moved"));
  // Moving a registration hands over the check without dropping it: the source turns inactive, and
  // the check is still asked below under its name "moved".
  LeaveCheckRegistration holder = std::move(moved);
  EXPECT_FALSE(moved.active());
  EXPECT_TRUE(holder.active());

  QCoro::Task<bool> going = navigator()->go({.destination = ShellDestination::history});
  // The move runs up to its first wait as soon as it is called, so the first check has logged
  // before the task is run.
  EXPECT_EQ(log, std::vector<std::string>{"first"});
  // Dropped while the move waits: when the loop gets to this check it finds nothing under its id
  // and goes on to the next.
  second.drop();
  firstAnswer.complete(true);
  EXPECT_TRUE(run(std::move(going)).value());
  EXPECT_EQ(log, (std::vector<std::string>{"first", "moved"}));

  log.clear();
  first.drop();
  { const LeaveCheckRegistration gone = std::move(holder); }
  EXPECT_TRUE(go({.destination = ShellDestination::help}));
  EXPECT_TRUE(log.empty());
}

TEST_F(NavigatorTest, ThePreparingStepRunsBetweenTheChecksAndTheChangeAndMayNameThePlanOrDropTheMove) {
  const LeaveCheckRegistration check = navigator()->registerLeaveCheck(recording("page"));
  // Builds a request whose preparing step names the given plan. Without an id the step answers
  // false, as a cancelled creation would, and the move is dropped.
  const auto creating = [this](std::optional<std::string> createdId) {
    return NavigationRequest{.destination = ShellDestination::planWorkspace,
                             .workspaceTab = PlanWorkspaceTab::projection,
                             .prepare = [this, createdId](NavigationRequest& request) -> QCoro::Task<bool> {
                               log.push_back("prepare");
                               request.planId = createdId;
                               co_return createdId.has_value();
                             }};
  };
  // Differs from the tab in the request, so a dropped move that had still written its tab would
  // show.
  container->notifier(planWorkspaceTabProvider)->set(PlanWorkspaceTab::simulation);
  EXPECT_FALSE(go(creating(std::nullopt)));
  EXPECT_EQ(container->read(planWorkspaceTabProvider), PlanWorkspaceTab::simulation);
  EXPECT_EQ(navigation().destination, ShellDestination::dashboard);

  EXPECT_TRUE(go(creating("b")));
  // Both moves asked the check before preparing, including the one that the step then dropped.
  EXPECT_EQ(log, (std::vector<std::string>{"page", "prepare", "page", "prepare"}));
  // The check saw no plan named: a new plan is no switch of plans.
  EXPECT_EQ(moves.back().toPlanId, std::nullopt);
  EXPECT_EQ(selected(), "b");
  EXPECT_EQ(container->read(planWorkspaceTabProvider), PlanWorkspaceTab::projection);
  EXPECT_EQ(navigation().destination, ShellDestination::planWorkspace);

  // A check that refuses keeps the step from running at all.
  answers = {false};
  EXPECT_FALSE(go(creating("a")));
  // Had the step run after the refusal, "prepare" would be the last entry.
  EXPECT_EQ(log.back(), "page");
}

// A check that waits (a page saving before it lets go) while the user picks another page: the
// later pick wins, whichever wait ends first, and the earlier move is dropped.
TEST_F(NavigatorTest, AMoveStillWaitingOnItsCheckWhenTheUserMovesAgainIsDropped) {
  struct Case {
    const char* name;
    bool earlierWaitEndsFirst;
    ShellDestination shownAfterTheFirstWait;
  };
  const Case cases[] = {{"the later move's wait ends first", false, ShellDestination::help},
                        {"the earlier move's wait ends first", true, ShellDestination::dashboard}};
  // A shell that shows the destination keeps it alive between the waits.
  screens.push_back(container->listen(navigationProvider, [](const auto&, const auto&) {}));
  for (const Case& c : cases) {
    // Puts the page back without asking anything, since the first row ends on Help.
    navigator()->repairSelectionUnguarded(std::nullopt, ShellDestination::dashboard);
    // One completer for each move: the counter gives saves[0] to the earlier move's check and
    // saves[1] to the later one's. A third check run would make at() throw.
    std::deque<workers::Completer<bool>> saves(2);
    size_t checksRun = 0;
    const LeaveCheckRegistration saving = navigator()->registerLeaveCheck([&](PendingMove) -> QCoro::Task<bool> {
      QCoro::Task<bool> saved = saves.at(checksRun++).future();
      co_return co_await std::move(saved);
    });
    QCoro::Task<bool> earlier = navigator()->go({.destination = ShellDestination::history});
    // Starting this move already outdates the earlier one, though both still wait. The counter
    // runs on across the rows, with moves 1 and 2 in the first and 3 and 4 in the second; only
    // whether the numbers differ matters.
    QCoro::Task<bool> later = navigator()->go({.destination = ShellDestination::help});
    saves[c.earlierWaitEndsFirst ? 0 : 1].complete(true);
    // Lets the released move go on without waiting for the other, whose check is still open.
    runQueuedTurns();
    // If the later move is released first, Help shows at once. If the earlier one is, it gives up
    // and the dashboard stays until the later move's wait ends.
    EXPECT_EQ(navigation().destination, c.shownAfterTheFirstWait) << c.name;
    saves[c.earlierWaitEndsFirst ? 1 : 0].complete(true);
    // In the first row this move wakes after Help is already shown and must not replace it with
    // History.
    EXPECT_FALSE(run(std::move(earlier)).value()) << c.name;
    EXPECT_TRUE(run(std::move(later)).value()) << c.name;
    EXPECT_EQ(navigation().destination, ShellDestination::help) << c.name;
  }
}

TEST_F(NavigatorTest, RepairingTheSelectionAsksNothing) {
  // Refusals that would stop a guarded move; a repair that asked the check would also leave "page"
  // in the log.
  answers = {false, false};
  const LeaveCheckRegistration check = navigator()->registerLeaveCheck(recording("page"));
  navigator()->repairSelectionUnguarded("b", ShellDestination::planWorkspace);
  EXPECT_EQ(selected(), "b");
  EXPECT_EQ(navigation().destination, ShellDestination::planWorkspace);
  navigator()->repairSelectionUnguarded(std::nullopt, ShellDestination::dashboard);
  EXPECT_EQ(selected(), std::nullopt);
  EXPECT_EQ(navigation().destination, ShellDestination::dashboard);
  // Only the plan is given, so the page stays; the same plan passed to go would open the
  // workspace.
  navigator()->repairSelectionUnguarded("a");
  EXPECT_EQ(navigation().destination, ShellDestination::dashboard);
  EXPECT_TRUE(log.empty());
}

TEST(PendingMoveTest, WhatAMoveLeavesAndWhetherItSwitchesPlans) {
  using D = ShellDestination;
  struct Case {
    const char* name;
    PendingMove move;
    bool leavesWorkspace, switchesPlans;
  };
  // The values are from, to, the plan shown, the plan opened and the closing flag, which is false
  // when left out. A switch needs both plans named and different, so "a" to "b" counts even from
  // the dashboard, while a new plan or no plan shown does not. Quitting from the workspace leaves
  // it although from and to are equal; quitting from History does not.
  const Case cases[] = {
      {"another plan", {D::planWorkspace, D::planWorkspace, "a", "b"}, false, true},
      {"the same plan", {D::planWorkspace, D::planWorkspace, "a", "a"}, false, false},
      {"a new plan", {D::planWorkspace, D::planWorkspace, "a", std::nullopt}, false, false},
      {"a plan from elsewhere", {D::dashboard, D::planWorkspace, "a", "b"}, false, true},
      {"no plan shown", {D::dashboard, D::planWorkspace, std::nullopt, "b"}, false, false},
      {"another page", {D::planWorkspace, D::history, "a", std::nullopt}, true, false},
      {"quitting", {D::planWorkspace, D::planWorkspace, "a", std::nullopt, true}, true, false},
      {"quitting elsewhere", {D::history, D::history, "a", std::nullopt, true}, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.move.leaves(D::planWorkspace), c.leavesWorkspace) << c.name;
    EXPECT_EQ(c.move.switchesPlans(), c.switchesPlans) << c.name;
  }
}

}  // namespace
}  // namespace kestrova::app
