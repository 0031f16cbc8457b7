/*
 * Makes the backup service from the session database and the services over it, and joins the file
 * service to the open and save panels. The backup service watches the database and the services it
 * is given, so it is built anew when one of them is replaced. The panels have no usable default: a
 * container has to override that provider before anything can build the file service.
 */
#include "app/state/backup/backup_service_providers.h"

#include "app/data/financial_history_repository.h"
#include "app/reactive/ref.h"
#include "app/state/core/data_service_providers.h"
#include "app/state/core/tavorin_database_provider.h"
#include "engine/base/errors.h"

namespace kestrova::app {

const reactive::Provider<std::shared_ptr<AppBackupService>> appBackupServiceProvider(
    "appBackupServiceProvider", [](reactive::Ref& ref) {
      const std::shared_ptr<TavorinDatabase> database = ref.watch(tavorinDatabaseProvider);
      // The history repository is made here instead of being watched. It gets a raw database
      // pointer, as the service does, so the shared pointer captured in the deleter below has to
      // stay.
      AppBackupService::Services services{
          .plans = ref.watch(plansServiceProvider),
          .globalSettings = ref.watch(globalSettingsServiceProvider),
          .currentFinancialState = ref.watch(currentFinancialStateServiceProvider),
          .history = std::make_shared<FinancialHistoryRepository>(database.get()),
          .simulationSettings = ref.watch(simulationSettingsServiceProvider),
      };
      // The service holds the database for as long as it lives.
      return std::shared_ptr<AppBackupService>(new AppBackupService(database.get(), std::move(services)),
                                               [database](AppBackupService* owned) { delete owned; });
    });

const reactive::Provider<std::shared_ptr<BackupFilePanels>> backupFilePanelsProvider(
    "backupFilePanelsProvider", [](reactive::Ref&) -> std::shared_ptr<BackupFilePanels> {
      throw engine::StateError("The backup file panels are not available.");
    });

const reactive::Provider<std::shared_ptr<BackupFileService>> backupFileServiceProvider(
    "backupFileServiceProvider",
    [](reactive::Ref& ref) { return std::make_shared<BackupFileService>(ref.watch(backupFilePanelsProvider)); });

}  // namespace kestrova::app
