#pragma once

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "app/data/backup/app_backup_envelope.h"
#include "app/data/current_financial_state_service.h"
#include "app/data/financial_history_repository.h"
#include "app/data/global_settings_service.h"
#include "app/data/plans_service.h"
#include "app/data/simulation_settings_service.h"
#include "app/store/persistence_outcome.h"
#include "app/store/tavorin_database.h"
#include "engine/base/date_time.h"

namespace kestrova::app {

// How a restore ended once its write unit committed: `sessionOnly` with the disk error when
// only the copy to the encrypted file failed, so the caller can say the import holds for this
// session only.
struct BackupRestoreOutcome {
  PersistenceOutcome persistence = PersistenceOutcome::persisted;
  std::exception_ptr diskError;
};

// Turns the stored user data into a backup document and back. It knows nothing of files,
// passwords or dialogs, and keeps no state between calls.
class AppBackupService {
 public:
  using Clock = std::function<engine::DateTime()>;

  struct Services {
    std::shared_ptr<PlansService> plans;
    std::shared_ptr<GlobalSettingsService> globalSettings;
    // Made over the database when not given.
    std::shared_ptr<CurrentFinancialStateService> currentFinancialState;
    std::shared_ptr<FinancialHistoryRepository> history;
    // Made over the database when not given.
    std::shared_ptr<SimulationSettingsService> simulationSettings;
  };

  // The build's version and build number ("1.4.0+27"), as About shows them.
  static const char* const appVersion;

  // Throws the argument error of requireInjectedDatabase without a database.
  AppBackupService(TavorinDatabase* database, Services services, Clock clock = engine::DateTime::now);

  // The document of the data as each load finds it: the loads are separate reads, not one
  // transaction. Only settings of the backed-up (active) plans go in, under their row's plan id.
  AppBackupEnvelope createBackupEnvelope() const;

  // The document's JSON indented by two spaces.
  static std::string encodeBackupEnvelope(const AppBackupEnvelope& envelope);
  // The document in `text`. Fails only with FormatError: the JSON parser's, "Backup file must
  // contain a JSON object.", the reader's messages, and "Invalid backup file. Check that it is a
  // Kestrova backup and try again." for every other error of the reader.
  static AppBackupEnvelope decodeBackupEnvelope(const std::string& text);

  // Replaces all user data with the document's in one write unit: any failure before the
  // commit leaves every table as it was. Settings of plans not in the document are not written.
  // A unit of its own, awaited by the caller; the service must outlive it.
  QCoro::Task<BackupRestoreOutcome> restoreBackupEnvelope(AppBackupEnvelope envelope);

 private:
  TavorinDatabase& database_;
  Services services_;
  Clock clock_;
};

}  // namespace kestrova::app
