// A new user's first start, and the plans' own actions in the sidebar, with their dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include "runner/journeys/journey.h"
#include "runner/journeys/journey_desktop.h"
#include "runner/journeys/plan_steps.h"

namespace kestrova::runner::journeys {
namespace {

TEST(PlansJourney, AFirstStartAcceptsTheTermsAndTheNewPlanIsListedAndOpened) {
  // Starts with the terms not yet accepted, which is what brings up the page awaited below.
  Journey user(journeyDesktop(), {.termsAccepted = false});
  user.start();
  user.waitFor<QLabel>(QStringLiteral("Before you start"));
  user.press(QStringLiteral("Agree and continue"));
  user.waitFor<QLabel>(QStringLiteral("Create a plan to start building scenarios."));

  createPlan(user, QStringLiteral("Early retirement"));
  // createPlan returns once the sidebar lists the plan; this text shows that the plan was opened
  // as well.
  user.waitFor(QStringLiteral("Projection"));
  EXPECT_FALSE(user.shows(QStringLiteral("Create a plan to start building scenarios.")));
  EXPECT_EQ(user.errorLog(), QString());
}

TEST(PlansJourney, APlanIsDuplicatedUnderANewNameMadeDefaultAndDeleted) {
  Journey user(journeyDesktop());
  user.start();
  createPlan(user, QStringLiteral("Base"));

  choosePlanAction(user, QStringLiteral("Base"), QStringLiteral("Duplicate"));
  user.waitFor<QLineEdit>(QStringLiteral("Plan name"));
  // Typed over whatever name the dialog proposes, without a click, so the field must already have
  // the focus.
  user.retype(QStringLiteral("Base, retiring at 60"));
  user.press(QStringLiteral("Duplicate"));
  // Waits for the copy to be listed, so the check on the original below looks at a finished
  // duplication.
  planTile(user, QStringLiteral("Base, retiring at 60"));
  EXPECT_TRUE(listsPlan(user, QStringLiteral("Base"))) << "the original stays";

  choosePlanAction(user, QStringLiteral("Base, retiring at 60"), QStringLiteral("Set as default"));
  user.waitFor<QLabel>(QStringLiteral("Base, retiring at 60 *"));

  choosePlanAction(user, QStringLiteral("Base"), QStringLiteral("Delete"));
  user.waitFor(QStringLiteral("Delete \"Base\"? This cannot be undone."));
  user.press(QStringLiteral("Delete"));
  // The copy's name also begins with "Base", so this works only because labels are matched by
  // their whole text.
  user.waitUntil([&] { return user.top() == &user.window() && !listsPlan(user, QStringLiteral("Base")); },
                 QStringLiteral("the deleted plan to leave the sidebar"));
  EXPECT_NE(user.find<QLabel>(QStringLiteral("Base, retiring at 60 *")), nullptr);

  // What the user did is on disk: the next start shows the same plans.
  quit(user);
  // No question is answered here: creating, duplicating and deleting leave no unsaved draft, so
  // the program ends directly.
  user.waitUntil([&] { return user.ended(); }, QStringLiteral("the program to end"));
  user.restart();
  user.waitFor<QLabel>(QStringLiteral("Base, retiring at 60 *"));
  EXPECT_FALSE(listsPlan(user, QStringLiteral("Base")));
  EXPECT_EQ(user.errorLog(), QString());
}

// Without a mouse: Tab walks from the title bar into the sidebar, the arrow keys move along its
// entries, and Enter opens the plan whose tile has the focus.
TEST(PlansJourney, APlanOpensFromTheKeyboard) {
  Journey user(journeyDesktop());
  user.start();
  createPlan(user, QStringLiteral("Base"));
  createPlan(user, QStringLiteral("Later"));
  // The plan created last is the open one, so opening "Base" later is a change the window title
  // can show.
  user.waitFor(QStringLiteral("Kestrova — Later"));
  const auto focusedName = [] {
    const QWidget* focused = QApplication::focusWidget();
    return focused ? focused->accessibleName() : QString();
  };
  // The limit of 40 keeps a broken focus order from looping forever; the assertion below then
  // reports where the walk stood.
  for (int step = 0; step < 40 && focusedName() != QStringLiteral("Dashboard"); ++step) user.key(Qt::Key_Tab);
  ASSERT_EQ(focusedName(), QStringLiteral("Dashboard")) << "Tab never reached the sidebar";
  // Five steps lead from "Dashboard" to the first plan, so adding or removing a sidebar entry
  // between them changes this number.
  for (int step = 0; step < 5; ++step) user.key(Qt::Key_Down);
  ASSERT_EQ(focusedName(), QStringLiteral("Base"));
  user.key(Qt::Key_Return);
  user.waitFor(QStringLiteral("Kestrova — Base"));
  // Opening the plan must leave the focus on its tile, so the user can go on with the arrow keys
  // from there.
  EXPECT_EQ(focusedName(), QStringLiteral("Base"));
  EXPECT_EQ(user.errorLog(), QString());
}

}  // namespace
}  // namespace kestrova::runner::journeys
