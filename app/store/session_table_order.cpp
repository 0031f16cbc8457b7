/*
 * Fixes one table order for the passes over session rows; snapshot items, for instance, stand
 * after both the entities and the snapshots they point to.
 */
#include "app/store/session_table_order.h"

#include "app/store/financial_history_tables.h"
#include "app/store/plan_tables.h"
#include "app/store/preference_tables.h"

namespace kestrova::app {

const std::vector<const sql::TableDefinition*>& sessionTableOrder() {
  // Built on the first call, which C++ guards against concurrent callers, and shared from then on.
  static const std::vector<const sql::TableDefinition*> tables = {
      &planRowsTable(),
      &financialSettingsTable(),
      &financialEntitiesTable(),
      &financialSnapshotsTable(),
      &financialSnapshotItemsTable(),
      &currentFinancialStatesTable(),
      &simulationSettingsRowsTable(),
      &localPreferencesTable(),
      &syncMetadataTable(),
      &schemaMetadataTable(),
  };
  return tables;
}

}  // namespace kestrova::app
