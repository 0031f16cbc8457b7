#pragma once

#include <memory>

#include "app/data/backup/app_backup_service.h"
#include "app/data/backup/backup_file_panels.h"
#include "app/data/backup/backup_file_service.h"
#include "app/reactive/providers.h"

namespace kestrova::app {

// The backup service over the session database's services, rebuilt with the database and
// disposed when nothing uses it.
extern const reactive::Provider<std::shared_ptr<AppBackupService>> appBackupServiceProvider;

// The system's open and save panels. The screens put theirs in place; without them a backup
// action fails with a state error instead of silently doing nothing.
extern const reactive::Provider<std::shared_ptr<BackupFilePanels>> backupFilePanelsProvider;

extern const reactive::Provider<std::shared_ptr<BackupFileService>> backupFileServiceProvider;

}  // namespace kestrova::app
