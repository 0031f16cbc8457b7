/*
 * Gives each shell destination its navigation label and turns a label into a slug.
 */
#include "ui/pages/shell_destination.h"

#include "ui/text/texts.h"

namespace kestrova::ui {

QString destinationLabel(ShellDestination destination) {
  switch (destination) {
    case ShellDestination::dashboard: return QString::fromUtf8(Texts::dashboard);
    case ShellDestination::currentFinancials: return QString::fromUtf8(Texts::currentFinancials);
    case ShellDestination::history: return QString::fromUtf8(Texts::history);
    case ShellDestination::solver: return QString::fromUtf8(Texts::findAnswers);
    case ShellDestination::planWorkspace: return {};
    case ShellDestination::help: return QString::fromUtf8(Texts::helpFaq);
    case ShellDestination::settings: return QString::fromUtf8(Texts::settings);
  }
  return {};
}

QString labelSlug(const QString& label) {
  QString slug;
  bool pendingDash = false;
  for (const QChar c : label.toLower()) {
    const bool kept =
        (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
    if (!kept) {
      pendingDash = true;
      continue;
    }
    // A dash is written only once a kept character follows, so a leading or trailing run leaves
    // none. In "Help & FAQ" the space, "&" and space only set the flag, and "f" then adds one
    // dash. Accented letters count as separators: "Café plan" gives "caf-plan".
    if (pendingDash && !slug.isEmpty()) slug += QLatin1Char('-');
    pendingDash = false;
    slug += c;
  }
  return slug;
}

}  // namespace kestrova::ui
