/*
 * Shows an export and an import button and starts the matching backup action on a click. Each
 * action runs as a task of its own, with a handler that logs a failure under the action's name.
 */
#include "ui/pages/settings/backup_restore_card.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/services/app_error_log.h"
#include "ui/controls/app_card.h"
#include "ui/controls/reporting_failure.h"
#include "ui/dialogs/backup_actions.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {

BackupRestoreCard::BackupRestoreCard(app::reactive::ProviderContainer& container, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("settings-backup-card"));
  auto* body = new QWidget;
  auto* row = new QHBoxLayout(body);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(Spacing::md);
  auto* exportButton = new QPushButton(QStringLiteral("Export data"), body);
  exportButton->setObjectName(QStringLiteral("settings-export-data"));
  auto* importButton = new QPushButton(QStringLiteral("Import data"), body);
  importButton->setObjectName(QStringLiteral("settings-import-data"));
  importButton->setProperty("variant", "filled");
  row->addWidget(exportButton);
  row->addWidget(importButton);
  row->addStretch(1);
  // The actions report their own failures; anything that still escapes is logged.
  const auto report = [](const char* action) {
    // The handler keeps only the pointer to the action's name, and it may run long after the
    // click. The name must therefore outlive the task, as the string literals below do.
    return [action](const std::exception_ptr& error) { app::reportUnexpectedError(action, error); };
  };
  // The container is captured by reference and so has to outlive the card. With the card as
  // context, the connection ends when the card is destroyed.
  connect(exportButton, &QPushButton::clicked, this, [this, &container, report] {
    startReportingFailure(exportAppBackup(this, container), report("Export data"));
  });
  connect(importButton, &QPushButton::clicked, this, [this, &container, report] {
    startReportingFailure(importAppBackup(this, container), report("Import data"));
  });

  // The body is created without a parent and gets its place in the widget tree through the card.
  auto* card =
      new AppCard({.title = QStringLiteral("Backup & Restore"),
                   .subtitle = QStringLiteral("Export and import are also available from the app's File menu."),
                   .child = body});
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(card);
}

}  // namespace kestrova::ui
