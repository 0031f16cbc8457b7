#pragma once

#include <QString>

// The texts of the backup export and import.
namespace kestrova::ui::BackupTexts {

inline constexpr const char* unsavedTitle = "Unsaved plan changes";
inline constexpr const char* unsavedBody = "Save or discard the current plan changes before exporting a backup.";
inline constexpr const char* protectTitle = "Protect this backup with a password?";
inline constexpr const char* protectBody =
    "The backup contains all your plans and financial details. With a password, the file is encrypted. If you "
    "forget the password, the backup can't be opened.";
inline constexpr const char* password = "Password";
inline constexpr const char* confirmPassword = "Confirm password";
inline constexpr const char* passwordsDontMatch = "Passwords don't match";
inline constexpr const char* exportWithoutPassword = "Export without password";
inline constexpr const char* exportWithPassword = "Export with password";
inline constexpr const char* exportAction = "export the backup";
inline constexpr const char* unlockTitle = "Enter the backup password";
inline constexpr const char* wrongPassword = "That password doesn't open this backup.";
inline constexpr const char* unlock = "Unlock";
inline constexpr const char* importTitle = "Import backup?";
inline constexpr const char* importButton = "Import";
inline constexpr const char* importDiscardsEdits =
    "You also have unsaved changes in the current plan. Those edits will be discarded.";
inline constexpr const char* importAction = "import the backup";
inline constexpr const char* tooLarge =
    "This file is too large to be a Kestrova backup. Choose a valid backup and try again.";
inline constexpr const char* notImportable =
    "This file could not be imported. Choose a valid Kestrova backup and try again.";
inline constexpr const char* readBackupContext = "Read backup";

// "Exported 3 plan(s) to b.json." with ", protected with your password" before the full stop
// when protected.
QString exported(qsizetype planCount, const QString& fileName, bool passwordProtected);
// "This file could not be imported. Plan "p1" has a name longer than 200 characters.": a backup
// past one of the bounds of what the app holds, named.
QString outsideLimits(const QString& problem);
// "Imported 3 plan(s) from b.json."
QString imported(qsizetype planCount, const QString& fileName);
// "Importing b.json will replace the current plans and shared settings."
QString importReplaces(const QString& fileName);

}  // namespace kestrova::ui::BackupTexts
