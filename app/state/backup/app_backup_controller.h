#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include <QCoro/QCoroTask>

#include "app/data/backup/app_backup_envelope.h"
#include "app/data/backup/app_backup_service.h"
#include "app/reactive/notifier.h"
#include "app/reactive/providers.h"

namespace kestrova::app {

// A backup file the user chose to import, read and unlocked.
struct ImportBackupSelection {
  std::filesystem::path path;
  AppBackupEnvelope envelope;

  std::string fileName() const { return path.filename().string(); }
  size_t planCount() const { return envelope.plans.size(); }
  // Members of the backup's household; 0 without one.
  size_t userCount() const;
};

struct ExportBackupResult {
  std::filesystem::path path;
  size_t planCount = 0;
  bool passwordProtected = false;
};

// Asks for the password of a protected backup; `retry` after a wrong one. None cancels.
using BackupPasswordQuestion = std::function<QCoro::Task<std::optional<std::string>>(bool retry)>;

// Carries the backup export and import between the backup service, the password container and
// the backup files, and after an import reloads every container that mirrors stored data.
// Keeps no state between calls.
class AppBackupController : public reactive::Notifier<std::monostate>,
                            public std::enable_shared_from_this<AppBackupController> {
 public:
  std::monostate build(reactive::Ref& ref) override;

  // Builds the backup first, then asks where to save it; none when the save panel is cancelled.
  // A non-empty password protects the file.
  QCoro::Task<std::optional<ExportBackupResult>> exportBackup(std::optional<std::string> password);

  // Picks, reads, unlocks (asking again after each wrong password) and decodes a backup; none
  // when a panel or the password question is cancelled. BackupTooLarge before any question;
  // FormatError for a file that is no backup. Nothing is written.
  QCoro::Task<std::optional<ImportBackupSelection>> selectImportBackup(BackupPasswordQuestion askPassword);

  // Replaces all user data with the backup's, then reloads the containers that mirror stored
  // data (also when the restore failed, before its error goes on), drops every unsaved edit
  // (only when the restore succeeded) and keeps the selected plan when the backup holds it,
  // else selects the backup's first plan, else none and the dashboard. The outcome says whether
  // the restored data reached the disk.
  QCoro::Task<BackupRestoreOutcome> restoreBackup(AppBackupEnvelope envelope);

 private:
  void reloadStoredState();
  void fixSelection(const AppBackupEnvelope& envelope);
};

extern const reactive::NotifierProvider<AppBackupController> appBackupControllerProvider;

}  // namespace kestrova::app
