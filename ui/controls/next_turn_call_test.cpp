/*
 * Steps the event loop by hand to check when a queued action runs and that it is dropped with its
 * context.
 */
#include "ui/controls/next_turn_call.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <memory>

namespace kestrova::ui {
namespace {

struct Syncing : QObject {
  explicit Syncing(int& syncs) : syncs(syncs) {}
  int& syncs;
  // The context is also the owner, so the timer's callback cannot run once this NextTurnCall is
  // gone.
  NextTurnCall nextSync{this, [this] { ++syncs; }};
};

TEST(NextTurnCallTest, ABurstOfRequestsRunsTheActionOnceOnTheNextTurn) {
  int syncs = 0;
  Syncing page(syncs);
  page.nextSync.request();
  page.nextSync.request();
  page.nextSync.request();
  EXPECT_EQ(syncs, 0);
  EXPECT_TRUE(page.nextSync.queued());
  QCoreApplication::processEvents();
  EXPECT_EQ(syncs, 1);
  EXPECT_FALSE(page.nextSync.queued());

  // A request after the run queues a new one.
  page.nextSync.request();
  QCoreApplication::processEvents();
  EXPECT_EQ(syncs, 2);
}

TEST(NextTurnCallTest, ACallStillQueuedGoesWithItsObject) {
  int syncs = 0;
  auto page = std::make_unique<Syncing>(syncs);
  page->nextSync.request();
  // Deleted before the loop turns, so the pending timer has no context left to run in.
  page.reset();
  QCoreApplication::processEvents();
  EXPECT_EQ(syncs, 0);
}

}  // namespace
}  // namespace kestrova::ui
