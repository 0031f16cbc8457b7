/*
 * Chooses and shows the message after a save. The choice rests on the outcome of the database's
 * last write, so saveFeedback belongs after the save it reports on and before another write
 * replaces that outcome.
 */
#include "ui/dialogs/save_feedback.h"

#include "app/state/core/tavorin_database_provider.h"
#include "ui/controls/snack_bar.h"
#include "ui/text/texts.h"

namespace kestrova::ui {

QString saveFeedback(app::reactive::ProviderContainer& container, const QString& message) {
  const std::shared_ptr<app::TavorinDatabase> database = container.read(app::tavorinDatabaseProvider);
  // A database without a disk copy reports every write as persisted.
  return database->lastPersistenceOutcome() == app::PersistenceOutcome::persisted
             ? message
             : QString::fromUtf8(Texts::sessionOnlySave);
}

void showSaveFeedback(const QPointer<QWidget>& host, const QString& message) {
  if (host) showSnackBar(host, message);
}

}  // namespace kestrova::ui
