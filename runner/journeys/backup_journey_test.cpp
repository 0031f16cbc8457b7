// Backups from the File menu: a password-protected export, then an import of that file over
// later changes, through the real panels and dialogs.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>

#include "runner/journeys/journey.h"
#include "runner/journeys/journey_desktop.h"
#include "runner/journeys/plan_steps.h"

namespace kestrova::runner::journeys {
namespace {

// The typing names no target and goes wherever the keyboard focus is, so the click has to come
// first; waiting for the field covers a dialog that is still opening.
void typeInto(Journey& user, const QString& field, const QString& text) {
  user.click(user.waitFor<QLineEdit>(field));
  user.type(text);
}

TEST(BackupJourney, AProtectedBackupExportedFromTheMenuIsImportedBackOverLaterChanges) {
  Journey user(journeyDesktop());
  user.start();
  createPlan(user, QStringLiteral("Kept plan"));
  const QString folder = user.desktop().home() + QStringLiteral("/backups");
  QDir().mkpath(folder);
  const QString file = folder + QStringLiteral("/household.json");

  user.chooseMenu(QStringLiteral("File"), QStringLiteral("Export Data…"));
  user.waitFor<QLabel>(QStringLiteral("Protect this backup with a password?"));
  typeInto(user, QStringLiteral("Password"), QStringLiteral("correct horse"));
  typeInto(user, QStringLiteral("Confirm password"), QStringLiteral("correct horse"));
  user.press(QStringLiteral("Export with password"));
  user.pickFile(file);
  // The message marks the end of the export. Opening the file before it appears could find nothing
  // there, or only part of the backup.
  user.waitUntil(
      [&] { return user.shows(QStringLiteral("Exported 1 plan(s) to household.json, protected with your password.")); },
      QStringLiteral("the export's message"));
  QFile written(file);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  // The raw bytes are searched, so a backup written as plain text would fail here. An empty file
  // would pass, but the import below could not bring the plan back from it.
  EXPECT_FALSE(written.readAll().contains("Kept plan")) << "the plan's name is sealed";

  // This plan is made after the export, so the program has it and the file does not. Its later
  // absence shows that an import replaces the plans instead of merging them.
  createPlan(user, QStringLiteral("Made later"));
  user.chooseMenu(QStringLiteral("File"), QStringLiteral("Import Data…"));
  user.pickFile(file);
  // The refused password must leave the dialog usable: the right one is entered next without
  // picking the file again.
  typeInto(user, QStringLiteral("Password"), QStringLiteral("wrong horse"));
  user.press(QStringLiteral("Unlock"));
  user.waitFor<QLabel>(QStringLiteral("That password doesn't open this backup."));
  typeInto(user, QStringLiteral("Password"), QStringLiteral("correct horse"));
  user.press(QStringLiteral("Unlock"));
  user.waitFor<QLabel>(QStringLiteral("Importing household.json will replace the current plans and shared settings."));
  // The count describes the backup, not the program, which holds two plans at this point.
  EXPECT_TRUE(user.shows(QStringLiteral("Plans: 1")));
  user.press(QStringLiteral("Import"));
  user.waitUntil([&] { return user.shows(QStringLiteral("Imported 1 plan(s) from household.json.")); },
                 QStringLiteral("the import's message"));
  planTile(user, QStringLiteral("Kept plan"));
  // The list is polled because the tile may outlast the import's message for a moment.
  user.waitUntil([&] { return !listsPlan(user, QStringLiteral("Made later")); },
                 QStringLiteral("the later plan to go"));

  // The restored data is what the next start opens.
  quit(user);
  // The restart must wait for the first run to end, so that the second one reads what was stored.
  user.waitUntil([&] { return user.ended(); }, QStringLiteral("the program to end"));
  user.restart();
  planTile(user, QStringLiteral("Kept plan"));
  EXPECT_FALSE(listsPlan(user, QStringLiteral("Made later")));
  EXPECT_EQ(user.errorLog(), QString());
}

}  // namespace
}  // namespace kestrova::runner::journeys
