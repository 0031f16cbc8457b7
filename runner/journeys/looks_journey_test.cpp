// One plan's whole life in each look a user may have: the light and the dark theme, in the
// smallest window the app supports and in a large one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPalette>

#include "app/reactive/provider_container.h"
#include "app/state/settings/global_settings_provider.h"
#include "runner/journeys/journey.h"
#include "runner/journeys/journey_desktop.h"
#include "runner/journeys/plan_steps.h"

namespace kestrova::runner::journeys {
namespace {

struct Look {
  app::AppThemeMode theme;
  QSize size;
};

// Reads the theme from the application's palette rather than from the settings, so it tells what
// took effect. Lightness runs from 0 to 255 and 128 splits it: a window colour of #202020 has
// lightness 32 and counts as dark, #f0f0f0 has 240 and counts as light.
bool windowLooksDark() {
  return QApplication::palette().color(QPalette::Window).lightness() < 128;
}

// The theme chosen as a user chooses it, on Settings' Preferences tab; it applies once saved.
void chooseTheme(Journey& user, app::AppThemeMode theme) {
  // Returns right after the last click without waiting for the palette to change, so the caller
  // has to wait before it relies on the new look.
  user.press(QStringLiteral("Settings"));
  user.press(QStringLiteral("Preferences"));
  user.press(theme == app::AppThemeMode::dark ? QStringLiteral("Dark") : QStringLiteral("Light"));
}

class PlanLifeJourney : public ::testing::TestWithParam<Look> {};

TEST_P(PlanLifeJourney, APlanIsCreatedDuplicatedDeletedLeftAndQuitWithEveryAnswerWorking) {
  const Look& look = GetParam();
  const bool dark = look.theme == app::AppThemeMode::dark;
  Journey user(journeyDesktop());
  user.start();
  // The theme is chosen only once the settings have a value; until then valueOrNull gives null.
  user.waitUntil([&] { return user.state().read(app::globalSettingsProvider).valueOrNull() != nullptr; },
                 QStringLiteral("the settings to load"));
  user.resizeWindow(look.size);
  chooseTheme(user, look.theme);
  user.waitUntil([&] { return windowLooksDark() == dark; }, QStringLiteral("the window to take the theme"));

  createPlan(user, QStringLiteral("Base"));
  choosePlanAction(user, QStringLiteral("Base"), QStringLiteral("Duplicate"));
  // retype replaces the text of whichever line edit has the focus, so the dialog's name field has
  // to be there first.
  user.waitFor<QLineEdit>(QStringLiteral("Plan name"));
  user.retype(QStringLiteral("Copy"));
  user.press(QStringLiteral("Duplicate"));
  planTile(user, QStringLiteral("Copy"));

  choosePlanAction(user, QStringLiteral("Base"), QStringLiteral("Delete"));
  user.waitFor(QStringLiteral("Delete \"Base\"? This cannot be undone."));
  user.press(QStringLiteral("Delete"));
  // Both conditions are needed: top() is the main window again only when no modal dialog covers
  // it, and the list may still show the plan at that moment.
  user.waitUntil([&] { return user.top() == &user.window() && !listsPlan(user, QStringLiteral("Base")); },
                 QStringLiteral("the deleted plan to leave the sidebar"));

  user.click(planTile(user, QStringLiteral("Copy")));
  editDraftName(user, QStringLiteral("Copy, edited"));
  user.press(QStringLiteral("Dashboard"));
  answer(user, QStringLiteral("Unsaved Changes"), QStringLiteral("Save"));
  dashboardShows(user);
  planTile(user, QStringLiteral("Copy, edited"));

  user.click(planTile(user, QStringLiteral("Copy, edited")));
  // This name is discarded on quitting, so finding it after the restart would mean that an unsaved
  // draft reached the disk.
  editDraftName(user, QStringLiteral("Never kept"));
  quit(user);
  answer(user, QStringLiteral("Unsaved Changes"), QStringLiteral("Discard"));
  // restart() needs a program that has already closed its window.
  user.waitUntil([&] { return user.ended(); }, QStringLiteral("the program to end"));

  // The next start keeps the theme and what was saved, and nothing that was discarded.
  user.restart();
  planTile(user, QStringLiteral("Copy, edited"));
  EXPECT_FALSE(listsPlan(user, QStringLiteral("Never kept")));
  EXPECT_EQ(windowLooksDark(), dark);
  EXPECT_EQ(user.errorLog(), QString());
}

INSTANTIATE_TEST_SUITE_P(EveryLook, PlanLifeJourney,
                         ::testing::Values(Look{app::AppThemeMode::light, {800, 600}},
                                           Look{app::AppThemeMode::dark, {800, 600}},
                                           Look{app::AppThemeMode::light, {1920, 1080}},
                                           Look{app::AppThemeMode::dark, {1920, 1080}}),
                         [](const auto& info) {
                           // Test names must be unique and may hold only letters, digits and
                           // underscores, hence the "x" between the sizes: the first look becomes
                           // "Light800x600".
                           return std::string(info.param.theme == app::AppThemeMode::dark ? "Dark" : "Light") +
                                  std::to_string(info.param.size.width()) + "x" +
                                  std::to_string(info.param.size.height());
                         });

}  // namespace
}  // namespace kestrova::runner::journeys
