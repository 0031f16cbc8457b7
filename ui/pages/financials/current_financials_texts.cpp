/*
 * Builds the wording and buttons of the delete and snapshot questions, and the sentences that
 * report what was done. The functions turn their arguments into a DialogQuestion or a string and
 * keep no state; asking the question and acting on the answer is left to the caller.
 */
#include "ui/pages/financials/current_financials_texts.h"

namespace kestrova::ui::CurrentFinancialsTexts {

DialogQuestion accountDeleteQuestion(const QString& accountLabel, const QString& accountName,
                                     const QStringList& impactLines) {
  // The account leaves today's finances and so every plan, not only the one shown.
  QString text = QStringLiteral("Delete \"%1\" from Current Financials?").arg(accountName);
  if (impactLines.isEmpty()) {
    text += QStringLiteral("\n\nNo related plan objects need updates.");
  } else {
    text += QStringLiteral("\n\nThis will also:");
    // Added after arg() has run, so a "%1" inside an impact line stays as it is.
    for (const QString& line : impactLines) text += QStringLiteral("\n- ") + line;
  }
  // filledButton goes with the order of buttons: swapping the two texts alone would move the
  // danger fill from Delete to Cancel.
  return {.key = QStringLiteral("account-delete-dialog"),
          .title = QStringLiteral("Delete %1?").arg(accountLabel),
          .text = text,
          .buttons = {QStringLiteral("Cancel"), QStringLiteral("Delete")},
          .filledButton = 1,
          .filledIsDanger = true};
}

DialogQuestion snapshotQuestion(const QString& dayText, bool snapshotExists) {
  // One arg() call serves both wordings, so each must keep its %1.
  return {.key = QStringLiteral("historical-snapshot-dialog"),
          .title = QStringLiteral("Save historical snapshot?"),
          .text = (snapshotExists ? QStringLiteral("This will update the existing snapshot for %1.")
                                  : QStringLiteral("This will create a snapshot for %1."))
                      .arg(dayText),
          .buttons = {QStringLiteral("Cancel"), QStringLiteral("Save snapshot")},
          .filledButton = 1};
}

QString snapshotSaved(const QString& dayText) {
  return QStringLiteral("Snapshot saved for %1.").arg(dayText);
}

QString accountDeleted(const QString& accountLabel) {
  return accountLabel + QStringLiteral(" deleted.");
}

}  // namespace kestrova::ui::CurrentFinancialsTexts
