// A start with no Secret Service on the bus: nothing can reach the disk, and the user is told so
// at once, with and without data from an earlier start, and again before quitting would lose work.
#include <gtest/gtest.h>

#include <QLabel>

#include "runner/journeys/journey.h"
#include "runner/journeys/journey_desktop.h"
#include "runner/journeys/plan_steps.h"

namespace kestrova::runner::journeys {
namespace {

const QString lockedMessage = QStringLiteral(
    "Kestrova couldn't unlock your saved data. If your system asks for keyring access, allow it, then try again.");
const QString plansLocked = QStringLiteral("Your plans show here once your saved data is unlocked.");

// The locked-data message shows whole: its label is as tall as its wrapped text needs.
void expectLockedMessageWhole(Journey& user) {
  const QLabel* message = user.waitFor<QLabel>(lockedMessage);
  EXPECT_GE(message->height(), message->heightForWidth(message->width())) << "clipped";
  EXPECT_TRUE(user.window().rect().contains(QRect(message->mapTo(&user.window(), QPoint()), message->size())));
  EXPECT_NE(user.find<QLabel>(plansLocked), nullptr);
  EXPECT_FALSE(user.shows(QStringLiteral("Create a plan to start building scenarios.")));
}

TEST(LockedDataJourney, WithoutAKeyringAndWithoutDataTheUserIsToldAndQuittingNamesWhatIsLost) {
  Journey user(journeyDesktop(), {.keyring = false});
  user.start();
  user.resizeWindow({800, 600});
  expectLockedMessageWhole(user);

  createPlan(user, QStringLiteral("Only for now"));
  quit(user);
  answer(user, QStringLiteral("Exit and lose session changes?"), QStringLiteral("Keep working"));
  ASSERT_FALSE(user.ended());
  quit(user);
  answer(user, QStringLiteral("Exit and lose session changes?"), QStringLiteral("Exit"));
  user.waitUntil([&] { return user.ended(); }, QStringLiteral("the program to end"));
}

TEST(LockedDataJourney, WithoutTheKeyringThatHoldsItsKeyEarlierDataIsLockedAndComesBackWithIt) {
  Journey user(journeyDesktop());
  user.start();
  createPlan(user, QStringLiteral("Stored plan"));
  quit(user);
  user.waitUntil([&] { return user.ended(); }, QStringLiteral("the program to end"));

  user.desktop().stopKeyring();
  user.restart();
  user.resizeWindow({800, 600});
  expectLockedMessageWhole(user);
  quit(user);
  user.waitUntil([&] { return user.ended(); }, QStringLiteral("the program to end, with nothing to lose"));

  user.desktop().startKeyring();
  user.restart();
  planTile(user, QStringLiteral("Stored plan"));
  EXPECT_FALSE(user.shows(lockedMessage));
}

}  // namespace
}  // namespace kestrova::runner::journeys
