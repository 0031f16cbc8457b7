/*
 * Gathers the stored user data into one envelope, turns that envelope into JSON text and back, and
 * writes an envelope over the stored data. Export loads the state first, as the anchor date
 * derived from it dates the document, then the plans, whose ids decide which settings rows go
 * along. Restore applies the same id filter to the incoming envelope and makes its deletes and
 * writes in one database callback, so they share a single unit. Encoding and decoding are static
 * and touch no database.
 */
#include "app/data/backup/app_backup_service.h"

#include <unordered_set>
#include <variant>

#include "app/plan/projection_run_anchor.h"
#include "engine/base/errors.h"
#include "engine/base/json_document.h"

namespace kestrova::app {

using engine::FormatError;
using engine::Json;

namespace {

// Export filters settings against the plans just loaded, restore against those of the envelope. A
// repeated id collapses into one entry, so duplicates are not detected here.
std::unordered_set<std::string> planIdsOf(const std::vector<BackedUpPlanRecord>& records) {
  std::unordered_set<std::string> ids;
  for (const BackedUpPlanRecord& record : records) ids.insert(record.plan.id);
  return ids;
}

}  // namespace

AppBackupService::AppBackupService(TavorinDatabase* database, Services services, Clock clock)
    : database_(requireInjectedDatabase(database)), services_(std::move(services)), clock_(std::move(clock)) {
  // The defaults take the address of database_, which the initialiser list has already bound. The
  // other three services get no default, so the caller must supply them.
  if (!services_.currentFinancialState) {
    services_.currentFinancialState = std::make_shared<CurrentFinancialStateService>(&database_);
  }
  if (!services_.simulationSettings) {
    services_.simulationSettings = std::make_shared<SimulationSettingsService>(&database_);
  }
}

const char* const AppBackupService::appVersion = KESTROVA_APP_VERSION "+" KESTROVA_APP_BUILD_NUMBER;

AppBackupEnvelope AppBackupService::createBackupEnvelope() const {
  const engine::CurrentFinancialState loaded = services_.currentFinancialState->load();
  // One anchor supplies both the envelope's date text and the date inside the state, so the two
  // agree.
  const engine::DateTime anchor = projectionRunAnchor(loaded);
  std::vector<BackedUpPlanRecord> plans = services_.plans->loadBackedUpPlanRecords();
  const std::unordered_set<std::string> planIds = planIdsOf(plans);
  std::string exportedAt = clock_().toUtc().toIso8601String();
  GlobalSettings settings = services_.globalSettings->loadSettings();
  std::vector<BackedUpFinancialEntityRecord> entities = services_.history->loadBackedUpEntities();
  std::vector<BackedUpFinancialSnapshotRecord> snapshots = services_.history->loadBackedUpSnapshotRecords();
  std::vector<SimulationSettings> simulationSettings;
  for (const auto& [planId, stored] : services_.simulationSettings->loadAll()) {
    if (!planIds.contains(planId)) continue;
    Json json = stored.toJson();
    json["planId"] = planId;
    simulationSettings.push_back(SimulationSettings::fromJson(json));
  }
  return AppBackupEnvelope{
      .schemaVersion = AppBackupEnvelope::currentSchemaVersion,
      .exportedAt = std::move(exportedAt),
      .currentDate = anchor.toIso8601String(),
      .currentFinancialState = loaded.copyWith({.currentDate = anchor}),
      .appVersion = appVersion,
      .globalSettings = std::move(settings),
      .plans = std::move(plans),
      .financialEntities = std::move(entities),
      .financialSnapshots = std::move(snapshots),
      .simulationSettings = std::move(simulationSettings),
  };
}

std::string AppBackupService::encodeBackupEnvelope(const AppBackupEnvelope& envelope) {
  return envelope.toJson().dump(2);
}

AppBackupEnvelope AppBackupService::decodeBackupEnvelope(const std::string& text) {
  const Json document = engine::parseJsonDocument(text);
  if (!document.is_object()) throw FormatError("Backup file must contain a JSON object.");
  try {
    return AppBackupEnvelope::fromJson(document);
  } catch (const FormatError&) {
    // Handlers are tried in order, so a FormatError leaves with its own message before the broader
    // handler can replace it.
    throw;
  } catch (const engine::KestrovaError&) {
    throw FormatError("Invalid backup file. Check that it is a Kestrova backup and try again.");
  }
}

QCoro::Task<BackupRestoreOutcome> AppBackupService::restoreBackupEnvelope(AppBackupEnvelope envelope) {
  const std::unordered_set<std::string> planIds = planIdsOf(envelope.plans);
  SimulationSettingsRepository& simulationSettings = services_.simulationSettings->repository();
  // The callback captures envelope and planIds by reference. Both live in this coroutine's frame,
  // which lasts across the co_await; that is why the envelope is taken by value.
  QCoro::Task<UserDataWrite<std::monostate>> restoring =
      database_.writeUserDataReportingDiskFailure([&](UserDataWriteContext& unit) {
        // Settings rows refer to plans, so they go first.
        simulationSettings.deleteAll(unit);
        services_.plans->repository().replaceAllBackedUpPlanRecords(unit, envelope.plans);
        services_.history->replaceAllBackedUpHistory(unit, envelope.financialEntities, envelope.financialSnapshots);
        // Comes after the history, because this save also writes its day's snapshot and the
        // entities it holds.
        services_.currentFinancialState->repository().save(unit, envelope.currentFinancialState);
        services_.globalSettings->saveSettings(unit, envelope.globalSettings);
        for (const SimulationSettings& settings : envelope.simulationSettings) {
          if (planIds.contains(settings.planId)) simulationSettings.upsert(unit, settings);
        }
        return std::monostate{};
      });
  const UserDataWrite<std::monostate> write = co_await restoring;
  // An error here means the unit committed and just its copy to disk failed. A failure before the
  // commit is thrown out of the co_await instead.
  if (!write.error) co_return BackupRestoreOutcome{};
  co_return BackupRestoreOutcome{PersistenceOutcome::sessionOnly, write.error};
}

}  // namespace kestrova::app
