// The household entered on Settings, as a new user does on a first start: a state, two members
// with names and birth years, kept when the user leaves and after the program starts again.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <algorithm>

#include "runner/journeys/journey.h"
#include "runner/journeys/journey_desktop.h"
#include "runner/journeys/plan_steps.h"
#include "runner/journeys/window_lookups.h"

namespace kestrova::runner::journeys {
namespace {

// Saved is judged by absence: the wait ends once none of the three texts shows, so a failed save
// does not count as saved.
void waitForSaved(Journey& user) {
  user.waitUntil(
      [&] {
        return !user.shows(QStringLiteral("Unsaved changes")) && !user.shows(QStringLiteral("Saving...")) &&
               !user.shows(QStringLiteral("Changes not saved"));
      },
      QStringLiteral("the settings to be saved"));
}

// Reads the names from the fields on screen, not from stored state, and keeps the order in which
// the lookup returns them. The list is empty when no such field shows.
QStringList memberNames(Journey& user) {
  QStringList names;
  for (QLineEdit* field : shownControls<QLineEdit>(user, QStringLiteral("Name"))) names << field->text();
  return names;
}

// One journey enters the household once and reads it back twice: after a change of page, and again
// after a restart, when only what was stored can fill the fields.
TEST(SettingsJourney, AHouseholdEnteredOnAFirstStartIsKeptWhenLeavingAndAfterARestart) {
  Journey user(journeyDesktop());
  user.start();

  // A plan cannot be projected yet: its card leads to the household.
  createPlan(user, QStringLiteral("First plan"));
  user.waitFor(QStringLiteral("Users info required"));
  user.press(QStringLiteral("Open Settings"));
  user.waitFor(QStringLiteral("Household & tax profile"));
  // The list must start empty, or the two users added below would not be the only ones counted.
  EXPECT_TRUE(user.shows(QStringLiteral("No users added yet.")));

  chooseInDropdown(user, user.waitFor<QComboBox>(QStringLiteral("State")), QStringLiteral("New York (NY)"));
  user.press(QStringLiteral("+ Add user"));
  user.press(QStringLiteral("+ Add user"));
  // Looked up after both users are added, so that it finds both fields. The size is asserted
  // before indexing, because names[1] on a shorter vector is undefined.
  const std::vector<QLineEdit*> names = shownControls<QLineEdit>(user, QStringLiteral("Name"));
  ASSERT_EQ(names.size(), 2u);
  // retype names no field, so the click comes first to give this one the keyboard.
  user.click(names[0]);
  user.retype(QStringLiteral("Alex"));
  user.click(names[1]);
  user.retype(QStringLiteral("Sam"));
  const std::vector<QComboBox*> years = shownControls<QComboBox>(user, QStringLiteral("Birth year"));
  ASSERT_EQ(years.size(), 2u);
  chooseInDropdown(user, years[0], QStringLiteral("1970"));
  chooseInDropdown(user, years[1], QStringLiteral("1972"));
  // Wait before leaving, so that the checks below do not race a save still under way.
  waitForSaved(user);

  user.press(QStringLiteral("Dashboard"));
  user.press(QStringLiteral("Settings"));
  user.waitFor(QStringLiteral("Household & tax profile"));
  // The comparison includes order: Sam before Alex would fail.
  EXPECT_EQ(memberNames(user), (QStringList{QStringLiteral("Alex"), QStringLiteral("Sam")}));

  quit(user);
  // The first run must have ended before the restart, so that the two do not overlap.
  user.waitUntil([&] { return user.ended(); }, QStringLiteral("the program to end"));
  user.restart();
  user.press(QStringLiteral("Settings"));
  user.waitFor(QStringLiteral("Household & tax profile"));
  EXPECT_EQ(memberNames(user), (QStringList{QStringLiteral("Alex"), QStringLiteral("Sam")}));
  EXPECT_EQ(user.waitFor<QComboBox>(QStringLiteral("State"))->currentText(), QStringLiteral("New York (NY)"));
  // Looked up afresh, since the pointers in years belong to the page of the first run.
  const std::vector<QComboBox*> shownYears = shownControls<QComboBox>(user, QStringLiteral("Birth year"));
  ASSERT_EQ(shownYears.size(), 2u);
  // Index 1 is Sam's row; 1970 here would mean that the two years were swapped.
  EXPECT_EQ(shownYears[1]->currentText(), QStringLiteral("1972"));
  EXPECT_EQ(user.errorLog(), QString());
}

}  // namespace
}  // namespace kestrova::runner::journeys
