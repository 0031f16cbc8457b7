#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <QWidget>
#include <optional>

#include "app/state/backup/app_backup_controller.h"

namespace kestrova::ui {

// The protection dialog's answer: the password, or none for an unprotected backup.
struct ExportProtection {
  std::optional<QString> password;
};

// "Protect this backup with a password?": none when cancelled or dismissed. "Export with
// password" is enabled only while the password is not empty and the confirmation equals it.
QCoro::Task<std::optional<ExportProtection>> askExportProtection(QWidget* parent);

// "Enter the backup password", saying the last one was wrong when `retry`: none when cancelled.
// An empty field submits nothing.
QCoro::Task<std::optional<QString>> askImportPassword(QWidget* parent, bool retry);

// "Import backup?" with what the backup holds, warning of discarded edits when
// `unsavedChanges`: true only for "Import".
QCoro::Task<bool> confirmImport(QWidget* parent, const app::ImportBackupSelection& selection, bool unsavedChanges);

}  // namespace kestrova::ui
