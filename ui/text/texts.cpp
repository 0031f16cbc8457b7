/*
 * Builds the sentences that carry a run-time value by joining fixed English pieces around the
 * caller's text.
 */
#include "ui/text/texts.h"

namespace kestrova::ui::Texts {

QString termsGateChangedBody(const QString& date, const QString& appName) {
  return QStringLiteral("The updated Terms of Service took effect on ") + date +
         QStringLiteral(". Review them to keep using ") + appName + QStringLiteral(".");
}

QString deletePlanBody(const QString& planName) {
  return QStringLiteral("Delete \"") + planName + QStringLiteral("\"? This cannot be undone.");
}

// `action` continues the sentence, so it starts with a verb: "open the plan".
QString unexpectedErrorMessage(const QString& action) {
  return QStringLiteral("Unable to ") + action + QStringLiteral(". Please try again.");
}

}  // namespace kestrova::ui::Texts
