#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/data/backed_up_history_records.h"
#include "app/data/backed_up_plan_record.h"
#include "app/data/global_settings.h"
#include "app/data/simulation_settings.h"
#include "engine/base/json.h"
#include "engine/state/current_financial_state.h"

namespace kestrova::app {

// Everything the user has entered, as one document: the current state, the user-wide settings,
// every plan, the whole recorded history (soft-deleted rows included) and the plans' simulation
// settings.
struct AppBackupEnvelope {
  static constexpr int64_t currentSchemaVersion = 1;

  int64_t schemaVersion = currentSchemaVersion;
  // UTC ISO-8601 text of the export.
  std::string exportedAt;
  // ISO-8601 text of the state's date: UTC midnight of its day.
  std::string currentDate;
  engine::CurrentFinancialState currentFinancialState;
  std::string appVersion;
  GlobalSettings globalSettings;
  std::vector<BackedUpPlanRecord> plans;
  std::vector<BackedUpFinancialEntityRecord> financialEntities;
  std::vector<BackedUpFinancialSnapshotRecord> financialSnapshots;
  // Only settings of plans in the backup.
  std::vector<SimulationSettings> simulationSettings;

  // The document in its fixed key order; "simulationSettings" only when there are any.
  engine::Json toJson() const;
  // The strict reader: FormatError with the exact message of the first check that fails, a
  // TypeError for an optional value of the wrong kind, or the errors of the nested readers.
  // Damaged simulation settings, and settings without a plan id, are skipped. What reads is
  // then held to the document limits (DocumentLimitExceeded) and to one record per id.
  static AppBackupEnvelope fromJson(const engine::Json& json);
};

}  // namespace kestrova::app
