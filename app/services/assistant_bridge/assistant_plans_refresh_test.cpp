/*
 * Drives the refresh through real timers, with a 400 ms delay and a reload that counts its starts
 * and then waits at a gate. The tests spin an event loop so that the timer can fire, and open the
 * gate to choose how the waiting reload ends. What they compare is mainly the number of reloads
 * started.
 */
#include "app/services/assistant_bridge/assistant_plans_refresh.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include <QEventLoop>
#include <QTimer>

#include "app/reactive/reactive_test_support.h"

namespace kestrova::app {
namespace {

using std::chrono::milliseconds;

void spin(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

class AssistantPlansRefreshTest : public ::testing::Test {
 protected:
  // Each reload waits at the gate until the test opens it with its outcome.
  reactive::testing::Gate<bool> gate;
  int reloads = 0;
  bool dirty = false;
  bool failNext = false;
  int failures = 0;
  AssistantPlansRefresh refresh{[this] { return dirty; },
                                [this]() -> QCoro::Task<bool> {
                                  ++reloads;
                                  if (failNext) {
                                    // Cleared before the throw, so one reload fails and the next
                                    // one reaches the gate.
                                    failNext = false;
                                    throw std::runtime_error("reload failed");
                                  }
                                  co_return co_await gate.wait();
                                },
                                [this](std::exception_ptr) { ++failures; }, milliseconds(400)};
};

TEST_F(AssistantPlansRefreshTest, CommitsCloseTogetherLeadToOneReloadAfterTheLast) {
  refresh.schedule();
  spin(100);
  refresh.schedule();
  spin(200);
  // Past the first commit's delay; the second moved the reload.
  EXPECT_EQ(reloads, 0);
  // Ends about 600 ms after the second call, well beyond its 400 ms delay.
  spin(400);
  EXPECT_EQ(reloads, 1);
  gate.open(true);
  spin(500);
  EXPECT_EQ(reloads, 1);
}

TEST_F(AssistantPlansRefreshTest, ACommitDuringAReloadLeadsToExactlyOneMore) {
  refresh.schedule();
  spin(500);
  ASSERT_EQ(reloads, 1);
  refresh.schedule();
  refresh.schedule();
  // The timer fires while the first reload still waits at the gate, so run() returns at once and
  // both requests stay unapplied.
  spin(500);
  EXPECT_EQ(reloads, 1);  // never two at once
  // The first reload applies request 1 of 3, and its end starts the second, whose target is 3.
  // Once that one succeeds, nothing is left to run.
  gate.open(true);
  spin(500);
  EXPECT_EQ(reloads, 2);
  gate.open(true);
  spin(500);
  EXPECT_EQ(reloads, 2);
}

TEST_F(AssistantPlansRefreshTest, UnsavedEditsHoldTheReloadUntilTheyAreGone) {
  dirty = true;
  refresh.schedule();
  spin(500);
  EXPECT_EQ(reloads, 0);
  dirty = false;
  // The timer has already fired and run() turned it away, so this call starts the reload directly
  // and the count can be checked without spinning the loop.
  refresh.editsCleared();
  EXPECT_EQ(reloads, 1);
  gate.open(true);
  // Nothing is left to apply.
  refresh.editsCleared();
  EXPECT_EQ(reloads, 1);
}

TEST_F(AssistantPlansRefreshTest, AFailedOrRefusedReloadIsTriedAgainOnTheNextTrigger) {
  failNext = true;
  refresh.schedule();
  spin(500);
  EXPECT_EQ(reloads, 1);
  EXPECT_EQ(failures, 1);
  // The failure left applied_ at 0 and requested_ at 1, so this trigger is enough without another
  // schedule().
  refresh.editsCleared();
  EXPECT_EQ(reloads, 2);
  // The list refused to publish (edits began during the load): the commit is still unapplied.
  gate.open(false);
  refresh.editsCleared();
  EXPECT_EQ(reloads, 3);
  gate.open(true);
  refresh.editsCleared();
  EXPECT_EQ(reloads, 3);
}

TEST_F(AssistantPlansRefreshTest, DisposedItNeverReloads) {
  refresh.schedule();
  refresh.dispose();
  spin(500);
  // This path does not need the stopped timer, so it checks that run() itself refuses after
  // dispose().
  refresh.editsCleared();
  EXPECT_EQ(reloads, 0);
}

}  // namespace
}  // namespace kestrova::app
