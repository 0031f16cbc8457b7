/*
 * Keeps wording in one place for the page, its save reports and its discard question, so that the
 * same text is not typed twice.
 */
#pragma once

#include <QString>

// The Settings page's own texts.
namespace kestrova::ui::SettingsTexts {

// Being inline, each text is one object shared by the sources that include it. It is built at
// start-up, so another source's static initialiser must not rely on it.
inline const QString title = QStringLiteral("Settings");
inline const QString household = QStringLiteral("Household");
inline const QString preferences = QStringLiteral("Preferences");
inline const QString backupRestore = QStringLiteral("Backup & Restore");
inline const QString about = QStringLiteral("About");

inline const QString unsavedChanges = QStringLiteral("Unsaved changes");
inline const QString saving = QStringLiteral("Saving...");
inline const QString changesNotSaved = QStringLiteral("Changes not saved");
// What an unexpected failure of a save is reported as.
inline constexpr const char* saveSettingsAction = "Save settings";

// The page's test compares this title literally, so a new wording has to change there too.
inline const QString discardTitle = QStringLiteral("Discard invalid settings changes?");
inline const QString discardText =
    QStringLiteral("Some settings changes could not be saved. Discard them and leave Settings?");
inline const QString discardChanges = QStringLiteral("Discard changes");

inline const QString localIncomeTax = QStringLiteral("Local income tax");
inline const QString settingsNotSaved = QStringLiteral("The settings could not be saved. Please try again.");

}  // namespace kestrova::ui::SettingsTexts
