/*
 * Exercises the backup service on in-memory databases: what an export contains, that a round trip
 * through text gives equal data, that a failed restore changes no row, and how decode errors are
 * worded. The fixture fills a source session with two live plans, a deleted one and two days of
 * state. The restore tests build a second session and restore the source's envelope into it.
 * Results are compared by single values, as envelope JSON without bookkeeping, or as a text dump
 * of all tables.
 */
#include "app/data/backup/app_backup_service.h"
#include "app/store/write_unit_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/data/debug_plan_load_diagnostic_sink.h"
#include "app/store/sql/sql_test_support.h"
#include "app/store/sql/transaction.h"
#include "engine/base/errors.h"
#include "engine/state/saving_account.h"

namespace kestrova::app {
namespace {

using testing::waitForTask;

using engine::CurrentFinancialState;
using engine::DateTime;
using engine::FinancialPlan;
using engine::Json;

engine::SavingAccountPtr checking(const std::string& id, double balance) {
  return std::make_shared<const engine::SavingAccount>(id, "Checking " + id, balance, std::vector<std::string>{"u1"});
}

FinancialPlan plan(const std::string& id) {
  return FinancialPlan::empty(id, "Plan " + id, DateTime::utc(2031, 1, 1), DateTime::utc(2060, 12, 31));
}

// The other fields keep their defaults. Each plan gets a run count of its own, such as 500 for p1
// and 300 for gone, so a count tells which row came through.
SimulationSettings simulationSettings(const std::string& planId, int64_t runCount) {
  SimulationSettings settings;
  settings.planId = planId;
  settings.runCount = runCount;
  return settings;
}

// Every row of every table, as text: what "all data unchanged" means.
std::string allRows(TavorinDatabase& db) {
  std::string text;
  for (const sql::TableDefinition* table : TavorinDatabase::allSchemaEntities()) {
    text += table->name + ":\n";
    // The fixed order by rowid makes plain string comparison enough: two dumps are equal when no
    // row was added, removed, changed or inserted again under another rowid.
    sql::Statement rows = db.connection().prepare("SELECT * FROM " + sql::quoted(table->name) + " ORDER BY rowid");
    while (rows.step()) {
      for (int column = 0; column < rows.columnCount(); ++column) text += sql::displayText(rows.value(column)) + "|";
      text += "\n";
    }
  }
  return text;
}

// The stored data of one session, reached the way the application reaches it.
struct Session {
  // Must stay the first member: those below take its address, and since members are destroyed in
  // reverse order the database outlives them.
  TavorinDatabase db = TavorinDatabase::inMemory();
  std::shared_ptr<PlansService> plans =
      std::make_shared<PlansService>(&db, std::make_shared<DebugPlanLoadDiagnosticSink>(false, nullptr));
  std::shared_ptr<GlobalSettingsService> globalSettings = std::make_shared<GlobalSettingsService>(&db);
  std::shared_ptr<FinancialHistoryRepository> history = std::make_shared<FinancialHistoryRepository>(&db);
  CurrentFinancialStateService currentState{&db};
  SimulationSettingsService simulation{&db};
  // No state or simulation settings service is passed, so the backup service makes its own over
  // the same db. What a test writes through currentState and simulation is therefore what the
  // export reads. The fixed clock makes the export time exact.
  AppBackupService backups{&db, {.plans = plans, .globalSettings = globalSettings, .history = history}, [] {
                             return DateTime::utc(2031, 4, 1, 9, 5, 3, 7);
                           }};
};

// A document read back through its text: the comparison ignores the export time and the
// bookkeeping that the restore's save of the current state rewrites (its day's snapshot and
// items, and the entities it holds, which that save writes anew).
Json comparable(const AppBackupEnvelope& envelope) {
  // Goes through the encoded text, so the comparison covers what a backup holds rather than the
  // envelope in memory.
  Json json = Json::parse(AppBackupService::encodeBackupEnvelope(envelope));
  json.erase("exportedAt");
  const auto dropBookkeeping = [](Json& row) {
    // Erasing an absent key does nothing, so one list serves entities, snapshots and items.
    for (const char* key : {"updated_at", "version", "sync_state"}) row.erase(key);
  };
  for (Json& entity : json["financial_entities"]) {
    dropBookkeeping(entity);
    entity.erase("created_at");
  }
  for (Json& snapshot : json["financial_snapshots"]) {
    dropBookkeeping(snapshot);
    for (Json& item : snapshot["items"]) dropBookkeeping(item);
  }
  return json;
}

// The test framework builds a new fixture for each test, so a change one test makes to source does
// not reach another.
class AppBackupServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An evening late in the local day: in a zone west of UTC it is already the next day in UTC.
    waitForTask(source.currentState.save(
        CurrentFinancialState{DateTime::local(2031, 3, 30, 9, 0), {checking("c1", 900)}, {}, {}, {}}));
    // c1 is in both saves and c2 in this one alone, so the two days give two snapshots but two
    // entities, not three.
    waitForTask(source.currentState.save(CurrentFinancialState{
        DateTime::local(2031, 3, 31, 23, 30), {checking("c1", 1000), checking("c2", 50)}, {}, {}, {}}));
    waitForTask(source.plans->create(plan("p1")));
    waitForTask(source.plans->create(plan("p2")));
    waitForTask(source.plans->create(plan("gone")));
    waitForTask(source.simulation.upsert(simulationSettings("p1", 500)));
    waitForTask(source.simulation.upsert(simulationSettings("gone", 300)));
    // Deleted after its settings were stored, which leaves a settings row without an active plan:
    // the case the export filter has to drop.
    waitForTask(source.plans->deletePlan("gone"));
    waitForTask(source.globalSettings->saveSettings(GlobalSettings{}.copyWith({.successRateTarget = 0.8})));
  }

  Session source;
};

TEST_F(AppBackupServiceTest, CreatesTheDocumentOfTheActivePlansAndTheAnchoredState) {
  const AppBackupEnvelope envelope = source.backups.createBackupEnvelope();
  EXPECT_EQ(envelope.exportedAt, "2031-04-01T09:05:03.007Z");
  // The state was saved at 23:30 local time on 31 March and is anchored to that local calendar day
  // at UTC midnight. Converting the instant itself would give 1 April in a zone such as UTC-5,
  // where it is 04:30 UTC.
  EXPECT_EQ(envelope.currentDate, "2031-03-31T00:00:00.000Z");
  EXPECT_EQ(envelope.currentFinancialState.currentDate, DateTime::utc(2031, 3, 31));
  EXPECT_EQ(envelope.appVersion, AppBackupService::appVersion);
  ASSERT_EQ(envelope.plans.size(), 2U);
  EXPECT_EQ(envelope.plans[0].plan.id, "p1");
  EXPECT_EQ(envelope.plans[1].plan.id, "p2");
  // The deleted plan's settings stay behind; p2 has none stored.
  ASSERT_EQ(envelope.simulationSettings.size(), 1U);
  EXPECT_EQ(envelope.simulationSettings[0].runCount, 500);
  EXPECT_EQ(envelope.financialEntities.size(), 2U);
  EXPECT_EQ(envelope.financialSnapshots.size(), 2U);
  EXPECT_EQ(envelope.globalSettings.successRateTarget, 0.8);
}

TEST_F(AppBackupServiceTest, SettingsGoOutUnderTheirRowsPlanId) {
  // Edits the row by SQL so that its JSON names another plan than its plan_id column. The export
  // must keep the content, run count 700, but take the id from the column; otherwise the settings
  // would point at a plan that is not in the envelope.
  source.db.connection().exec(
      "UPDATE simulation_settings SET settings_json = '{\"planId\": \"elsewhere\", \"runCount\": 700}' "
      "WHERE plan_id = 'p1'");
  const AppBackupEnvelope envelope = source.backups.createBackupEnvelope();
  ASSERT_EQ(envelope.simulationSettings.size(), 1U);
  EXPECT_EQ(envelope.simulationSettings[0].planId, "p1");
  EXPECT_EQ(envelope.simulationSettings[0].runCount, 700);
}

// No state has been saved either, so the load and the anchor taken from it have to work on a store
// that holds nothing.
TEST(AppBackupServiceEmptyTest, AnEmptyStoreGivesNoPlansAndNoSettingsKey) {
  Session empty;
  const Json document = Json::parse(AppBackupService::encodeBackupEnvelope(empty.backups.createBackupEnvelope()));
  EXPECT_EQ(document["plans"], Json::array());
  EXPECT_FALSE(document.contains("simulationSettings"));
}

TEST_F(AppBackupServiceTest, CreateEncodeDecodeAndRestoreGiveEqualData) {
  const AppBackupEnvelope exported = source.backups.createBackupEnvelope();
  const std::string text = AppBackupService::encodeBackupEnvelope(exported);
  // Pins the two-space indent and the first key. The brace, newline and two spaces are 4
  // characters, the quoted key is 15 and the colon, space and digit are 3, which makes 22.
  EXPECT_EQ(text.substr(0, 22), "{\n  \"schemaVersion\": 1");
  const AppBackupEnvelope decoded = AppBackupService::decodeBackupEnvelope(text);
  // Equal text after a second encoding shows that reading neither lost nor changed a field that
  // the writer puts out.
  EXPECT_EQ(AppBackupService::encodeBackupEnvelope(decoded), text);

  // A session with data of its own, all of which the restore replaces.
  Session target;
  waitForTask(
      target.currentState.save(CurrentFinancialState{DateTime::local(2030, 1, 1), {checking("old", 5)}, {}, {}, {}}));
  // p2 exists on both sides and old in the target alone, so the restore must both replace a plan
  // of the same id and remove one the backup lacks.
  waitForTask(target.plans->create(plan("p2")));
  waitForTask(target.plans->create(plan("old")));
  waitForTask(target.simulation.upsert(simulationSettings("old", 10)));
  const BackupRestoreOutcome outcome = waitForTask(target.backups.restoreBackupEnvelope(decoded));
  EXPECT_EQ(outcome.persistence, PersistenceOutcome::persisted);

  EXPECT_EQ(comparable(target.backups.createBackupEnvelope()), comparable(exported));
  // Soft-deleted plans and their settings are not part of a backup and do not come back.
  EXPECT_EQ(sql::testing::countRows(target.db.connection(), "SELECT count(*) FROM plans"), 2);
  // The one row is p1's; the target's own row for old has to be gone as well.
  EXPECT_EQ(sql::testing::countRows(target.db.connection(), "SELECT count(*) FROM simulation_settings"), 1);
}

TEST_F(AppBackupServiceTest, RestoreWritesOnlySettingsOfPlansInTheBackup) {
  AppBackupEnvelope envelope = source.backups.createBackupEnvelope();
  // Neither entry comes from the export: the first names an unknown plan, the second a plan
  // without stored settings. Membership in the envelope's plans alone decides, so 80 is written
  // for p2 and 90 is not written.
  envelope.simulationSettings.push_back(simulationSettings("not-in-backup", 90));
  envelope.simulationSettings.push_back(simulationSettings("p2", 80));
  Session target;
  waitForTask(target.backups.restoreBackupEnvelope(envelope));
  const auto restored = target.simulation.loadAll();
  ASSERT_EQ(restored.size(), 2U);
  EXPECT_EQ(restored.find("p1")->runCount, 500);
  EXPECT_EQ(restored.find("p2")->runCount, 80);
}

TEST_F(AppBackupServiceTest, AFailureInAnyRestoreStepLeavesAllDataAsItWas) {
  const AppBackupEnvelope good = source.backups.createBackupEnvelope();
  // Each damage is aimed at a different restore step, in the order the steps run. The later the
  // step, the more has to be undone: when the current state fails, plans and history have already
  // been replaced inside the unit.
  const std::vector<std::pair<std::string, std::function<void(AppBackupEnvelope&)>>> damages = {
      {"plans: one id twice", [](AppBackupEnvelope& e) { e.plans.push_back(e.plans.front()); }},
      {"history: an item of an unknown entity",
       [](AppBackupEnvelope& e) { e.financialSnapshots.front().items.front().entityId = "nobody"; }},
      {"current state: one account twice",
       [](AppBackupEnvelope& e) {
         e.currentFinancialState = e.currentFinancialState.copyWith(
             {.cashAccounts = std::vector<engine::SavingAccountPtr>{checking("twin", 1), checking("twin", 2)}});
       }},
  };
  for (const auto& [name, damage] : damages) {
    SCOPED_TRACE(name);
    // Each case gets a new target holding a plan, a state, simulation settings and global
    // settings, so a table left emptied or half replaced shows up in the dump.
    Session target;
    waitForTask(
        target.currentState.save(CurrentFinancialState{DateTime::local(2030, 1, 1), {checking("old", 5)}, {}, {}, {}}));
    waitForTask(target.plans->create(plan("old")));
    waitForTask(target.simulation.upsert(simulationSettings("old", 10)));
    waitForTask(target.globalSettings->saveSettings(GlobalSettings{}.copyWith({.successRateTarget = 0.95})));
    const std::string before = allRows(target.db);

    AppBackupEnvelope envelope = good;
    damage(envelope);
    // The kind of error is left open; what counts is that it escapes the task instead of coming
    // back as an outcome.
    EXPECT_ANY_THROW(waitForTask(target.backups.restoreBackupEnvelope(envelope)));
    EXPECT_EQ(allRows(target.db), before);
  }
}

TEST_F(AppBackupServiceTest, ARestoreThatMissesTheDiskReportsSessionOnly) {
  const AppBackupEnvelope envelope = source.backups.createBackupEnvelope();
  Session target;
  struct DiskFull : std::runtime_error {
    DiskFull() : std::runtime_error("disk full") {}
  };
  // The order makes this a failure of the disk copy and not of the write: the restore's callback
  // runs in a real transaction, the transaction commits, the unit is marked as committed, and the
  // error comes last.
  target.db.setUserDataWriteHook([&](UserDataWriteContext& unit, std::function<void()> action) -> QCoro::Task<> {
    sql::Transaction transaction(target.db.connection());
    action();
    transaction.commit();
    unit.markUserDataCommitted();
    throw DiskFull();
    // Not reached, but it makes the lambda a coroutine. Without it the lambda would be a plain
    // function whose exception leaves the call directly instead of being held by the returned
    // task.
    co_return;
  });
  const BackupRestoreOutcome outcome = waitForTask(target.backups.restoreBackupEnvelope(envelope));
  EXPECT_EQ(outcome.persistence, PersistenceOutcome::sessionOnly);
  // Rethrowing shows that the outcome carries the hook's own exception with its type intact.
  EXPECT_THROW(std::rethrow_exception(outcome.diskError), DiskFull);
  // The session holds the restored data.
  EXPECT_EQ(target.plans->loadAll().size(), 2U);
}

TEST(AppBackupServiceDecodeTest, FailsOnlyWithFormatErrors) {
  // The cases stop at different points. The list parses but is no object; the second has the
  // number 5 as lastModified where a text is expected, and gets the general message; schema
  // version 3 keeps the reader's own message.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"[1, 2]", "Backup file must contain a JSON object."},
      {R"({"schemaVersion": 1, "exportedAt": "t", "appVersion": "1", "globalSettings": {}, "current_date": "2031-01-01T00:00:00.000Z",
          "current_financial_state": {"cashAccounts": [], "investmentAccounts": [], "assets": [], "debts": []},
          "plans": [{"plan": {"id": "p1"}, "lastModified": 5}]})",
       "Invalid backup file. Check that it is a Kestrova backup and try again."},
      {R"({"schemaVersion": 3})", "Unsupported backup schema version: 3."},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    try {
      AppBackupService::decodeBackupEnvelope(text);
      // Reached when nothing was thrown. An exception of another type passes the handler below and
      // fails the test too.
      ADD_FAILURE();
    } catch (const engine::FormatError& error) {
      EXPECT_EQ(std::string(error.what()), message);
    }
  }
  // The parser's own error, unchanged.
  try {
    AppBackupService::decodeBackupEnvelope("{\"plans\": [");
    ADD_FAILURE();
  } catch (const engine::FormatError& error) {
    // A search limited to position 0 is a prefix test: it gives 0 when the message starts with
    // these words and leaves the rest of it open.
    EXPECT_EQ(std::string(error.what()).rfind("Invalid JSON", 0), 0U) << error.what();
  }
}

}  // namespace
}  // namespace kestrova::app
