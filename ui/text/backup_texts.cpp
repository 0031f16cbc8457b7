/*
 * Fills counts, file names and problems into the backup messages.
 */
#include "ui/text/backup_texts.h"

namespace kestrova::ui::BackupTexts {

QString exported(qsizetype planCount, const QString& fileName, bool passwordProtected) {
  // Name and suffix go in with one arg call, so a file called "%3.json" keeps its name; a second
  // call would replace the marker inside it.
  return QStringLiteral("Exported %1 plan(s) to %2%3.")
      .arg(planCount)
      .arg(fileName, passwordProtected ? QStringLiteral(", protected with your password") : QString());
}

QString outsideLimits(const QString& problem) {
  return QStringLiteral("This file could not be imported. ") + problem;
}

QString imported(qsizetype planCount, const QString& fileName) {
  // The name goes in last, so no later arg call can touch a percent sign in it.
  return QStringLiteral("Imported %1 plan(s) from %2.").arg(planCount).arg(fileName);
}

QString importReplaces(const QString& fileName) {
  return QStringLiteral("Importing %1 will replace the current plans and shared settings.").arg(fileName);
}

}  // namespace kestrova::ui::BackupTexts
