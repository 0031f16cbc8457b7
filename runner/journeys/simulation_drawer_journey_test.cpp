// The Simulation tab's settings drawer as the program opens it: it slides in from the window's
// right edge to its place, 560 wide and the window's full height, and closes with its button.
#include <gtest/gtest.h>

#include <QPointer>
#include <QVariantAnimation>

#include "runner/journeys/journey.h"
#include "runner/journeys/journey_desktop.h"
#include "runner/journeys/plan_steps.h"
#include "ui/pages/simulation/simulation_settings_drawer.h"

namespace kestrova::runner::journeys {
namespace {

TEST(SimulationDrawerJourney, TheSettingsDrawerSlidesInFromTheRightEdgeAndCloses) {
  Journey user(journeyDesktop());
  user.start();
  importExampleHousehold(user);
  user.click(planTile(user, QStringLiteral("Reference plan")));
  user.press(QStringLiteral("Simulation"));
  user.waitUntil([&] { return user.shows(QStringLiteral("Run simulation")); }, QStringLiteral("the Simulation tab"));

  user.press(QStringLiteral("Edit settings"));
  QPointer<ui::SimulationSettingsDrawer> drawer;
  user.waitUntil(
      [&] {
        drawer = user.window().findChild<ui::SimulationSettingsDrawer*>();
        return drawer && drawer->isVisible();
      },
      QStringLiteral("the settings drawer"));
  EXPECT_EQ(drawer->slide()->duration(), 200);
  const QRect placed =
      ui::SimulationSettingsDrawer::placement(QRect(user.window().mapToGlobal(QPoint(0, 0)), user.window().size()));
  user.waitUntil([&] { return drawer->slide()->state() == QAbstractAnimation::Stopped; },
                 QStringLiteral("the drawer to slide in"));
  EXPECT_EQ(drawer->geometry(), placed);
  EXPECT_EQ(drawer->width(), 560);
  EXPECT_EQ(drawer->height(), user.window().height());
  EXPECT_TRUE(user.shows(QStringLiteral("Run setup")));

  user.press(QStringLiteral("Close"));
  user.waitUntil([&] { return drawer.isNull() || !drawer->isVisible(); }, QStringLiteral("the drawer to close"));
  EXPECT_EQ(user.errorLog(), QString());
}

}  // namespace
}  // namespace kestrova::runner::journeys
