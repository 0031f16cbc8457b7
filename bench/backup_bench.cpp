// Backups of a household with ten years of daily history (3,650 snapshots of six accounts each)
// and ten plans: the export (gather, encode, seal with Argon2id and AES-256-GCM) and the import
// (open, decode, restore in one write unit).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/data/backup/app_backup_service.h"
#include "app/data/backup/backup_container.h"
#include "app/data/debug_plan_load_diagnostic_sink.h"
#include "app/store/write_unit_test_support.h"
#include "bench/example_document.h"
#include "engine/plan/financial_plan.h"
#include "source_paths.h"

namespace {

using namespace kestrova;
using namespace kestrova::app;
using kestrova::app::testing::waitForTask;
using kestrova::bench::referencePlanWithId;

// Also sets the range of the dates: day 0 is 2024-10-04 and the last, day 3,649, is 2034-10-01.
constexpr int historyDays = 3650;
// entities() and dailyHistory() both count to this, so the entityId of each item, e0 to e5, names
// an account that is in the same backup.
constexpr int accounts = 6;
constexpr const char* password = "correct horse battery staple";

// Counts from epoch day 20,000. The zero-padded text takes ten characters and a terminator, which
// fits the buffer.
std::string dayText(int day) {
  const auto date = engine::DateTime::utcOfEpochDay(20'000 + day).calendarDate();
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", static_cast<int>(date.year), static_cast<int>(date.month),
                static_cast<int>(date.day));
  return text;
}

// A new row's bookkeeping, as the writers record it.
RowBookkeeping written(std::string localId, const std::string& time) {
  // Equal times and version 1 describe a row that has not changed since it was created.
  return {.localId = std::move(localId), .createdAt = time, .updatedAt = time, .syncState = "dirty", .version = 1};
}

std::vector<BackedUpFinancialEntityRecord> entities() {
  std::vector<BackedUpFinancialEntityRecord> records;
  for (int a = 0; a < accounts; ++a) {
    // Midnight of day 0 lies before the first snapshot, taken at noon, so no snapshot is older
    // than its accounts.
    records.push_back({.bookkeeping = written("e" + std::to_string(a), "2024-10-04T00:00:00.000Z"),
                       .entityKind = "account",
                       .name = "Account " + std::to_string(a),
                       .entityType = "cash",
                       .metadataJson = "{}"});
  }
  return records;
}

std::vector<BackedUpFinancialSnapshotRecord> dailyHistory() {
  std::vector<BackedUpFinancialSnapshotRecord> snapshots;
  for (int day = 0; day < historyDays; ++day) {
    BackedUpFinancialSnapshotRecord record;
    const std::string id = "s" + std::to_string(day);
    const std::string time = dayText(day) + "T12:00:00.000Z";
    // The totals match the sum of the six items below: on day 3 each holds 1,000 + 3 / 6.0 =
    // 1,000.5, together 6,003. Another number of accounts needs other figures here.
    record.snapshot = {.bookkeeping = written(id, time),
                       .snapshotDay = dayText(day),
                       .source = "manual",
                       .totalCash = 6'000.0 + day,
                       .totalAssets = 6'000.0 + day,
                       .netWorth = 6'000.0 + day};
    for (int a = 0; a < accounts; ++a) {
      // The snapshot's id as prefix keeps item ids such as s3-2 unique across days.
      record.items.push_back({.bookkeeping = written(id + "-" + std::to_string(a), time),
                              .snapshotId = id,
                              .entityId = "e" + std::to_string(a),
                              .entityKind = "account",
                              .nameAtSnapshot = "Account " + std::to_string(a),
                              .typeAtSnapshot = "cash",
                              .value = 1'000.0 + day / 6.0,
                              .metadataJson = "{}"});
    }
    snapshots.push_back(std::move(record));
  }
  return snapshots;
}

// The order of the members matters. db comes first because the others take its address, and it is
// destroyed last, after them; backups comes after plans and history because its initializer copies
// both pointers. Those addresses also mean that a Household has to stay where it was built.
struct Household {
  TavorinDatabase db = TavorinDatabase::inMemory();
  std::shared_ptr<PlansService> plans =
      std::make_shared<PlansService>(&db, std::make_shared<DebugPlanLoadDiagnosticSink>(false, nullptr));
  std::shared_ptr<FinancialHistoryRepository> history = std::make_shared<FinancialHistoryRepository>(&db);
  AppBackupService backups{
      &db, {.plans = plans, .globalSettings = std::make_shared<GlobalSettingsService>(&db), .history = history}};

  Household() {
    waitForTask(history->replaceAllBackedUpHistory(entities(), dailyHistory()));
    for (int p = 0; p < 10; ++p) waitForTask(plans->create(referencePlanWithId("p" + std::to_string(p))));
  }
};

void BM_BackupExportSealed(benchmark::State& state) {
  // Filled before the loop, so the writes of history and plans are not timed.
  Household household;
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = AppBackupService::encodeBackupEnvelope(household.backups.createBackupEnvelope());
    const std::string sealed = backupcontainer::encrypt(text, password);
    // Overwritten on each pass, so file_bytes reports the size of the last sealed file and not a
    // sum.
    bytes = sealed.size();
    benchmark::DoNotOptimize(sealed.data());
  }
  state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_BackupExportSealed)->Unit(benchmark::kMillisecond);

void BM_BackupImportSealed(benchmark::State& state) {
  Household source;
  const std::string sealed =
      backupcontainer::encrypt(AppBackupService::encodeBackupEnvelope(source.backups.createBackupEnvelope()), password);
  // A second database, filled by the same constructor, so it already holds the ids found in the
  // backup. The first pass therefore meets a full household just as the later ones do, and not an
  // empty database.
  Household target;
  for (auto _ : state) {
    const AppBackupEnvelope envelope =
        AppBackupService::decodeBackupEnvelope(backupcontainer::decrypt(sealed, password));
    waitForTask(target.backups.restoreBackupEnvelope(envelope));
  }
}
BENCHMARK(BM_BackupImportSealed)->Unit(benchmark::kMillisecond);

}  // namespace
