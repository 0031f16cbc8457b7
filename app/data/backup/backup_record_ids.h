#pragma once

#include "app/data/backup/app_backup_envelope.h"

namespace kestrova::app {

// Each id of the backup's plans, financial entities, snapshots, snapshot items, accounts, assets,
// debts and household members appears once among its kind, compared trimmed as the plan decoder trims a plan's id: rows
// sharing an id could never all be restored. FormatError naming the first repeated id otherwise.
void requireUniqueRecordIds(const AppBackupEnvelope& envelope);

}  // namespace kestrova::app
