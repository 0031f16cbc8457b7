/*
 * Pins the database's schema, its opening rules and the constraints of its tables by running real
 * SQLite databases, in memory or on a temporary file. The expected table texts and index names are
 * compared with what SQLite itself recorded, so a change of the schema has to be made here too.
 * The first tests build a database each and rely on the first connection() call to open it. The
 * StoreTablesTest cases start from three parent rows and write child rows through the companions,
 * checking which values are stored, which are left to the table and which writes are refused.
 */
#include "app/store/tavorin_database.h"

#include <unistd.h>

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "app/store/database_cipher.h"
#include "app/store/financial_history_tables.h"
#include "app/store/plan_tables.h"
#include "app/store/preference_tables.h"
#include "app/store/sql/integrity_check.h"
#include "app/store/sql/row_reader.h"
#include "app/store/sql/sql_errors.h"
#include "app/store/sql/sql_test_support.h"
#include "app/store/sql/table_writes.h"
#include "app/store/store_errors.h"

namespace kestrova::app {
namespace {

using sql::testing::countRows;
using sql::testing::firstText;

// SQLite keeps each statement as written, with "IF NOT EXISTS" dropped.
const std::vector<std::pair<std::string, std::string>> expectedTables = {
    {"plans",
     R"(CREATE TABLE "plans" ("local_id" TEXT NOT NULL, "remote_id" TEXT NULL, "name" TEXT NOT NULL, )"
     R"("plan_json" TEXT NOT NULL, "start_day" TEXT NULL, "end_day" TEXT NULL, "created_at" TEXT NOT NULL, )"
     R"("updated_at" TEXT NOT NULL, "deleted_at" TEXT NULL, "sync_state" TEXT NOT NULL, "version" INTEGER NOT NULL, )"
     R"("last_synced_at" TEXT NULL, PRIMARY KEY ("local_id")))"},
    {"financial_entities",
     R"(CREATE TABLE "financial_entities" ("local_id" TEXT NOT NULL, "remote_id" TEXT NULL, )"
     R"("entity_kind" TEXT NOT NULL, "name" TEXT NOT NULL, "entity_type" TEXT NOT NULL, "owner_ids_json" TEXT NULL, )"
     R"("metadata_json" TEXT NOT NULL, "created_at" TEXT NOT NULL, "updated_at" TEXT NOT NULL, )"
     R"("deleted_at" TEXT NULL, "sync_state" TEXT NOT NULL, "version" INTEGER NOT NULL, )"
     R"("last_synced_at" TEXT NULL, PRIMARY KEY ("local_id")))"},
    {"financial_snapshots",
     R"(CREATE TABLE "financial_snapshots" ("local_id" TEXT NOT NULL, "remote_id" TEXT NULL, )"
     R"("snapshot_day" TEXT NOT NULL, "source" TEXT NOT NULL, "note" TEXT NULL, )"
     R"("total_cash" REAL NOT NULL DEFAULT 0.0, "total_investments" REAL NOT NULL DEFAULT 0.0, )"
     R"("total_other_assets" REAL NOT NULL DEFAULT 0.0, "total_assets" REAL NOT NULL DEFAULT 0.0, )"
     R"("total_debts" REAL NOT NULL DEFAULT 0.0, "net_worth" REAL NOT NULL DEFAULT 0.0, )"
     R"("created_at" TEXT NOT NULL, "updated_at" TEXT NOT NULL, "deleted_at" TEXT NULL, )"
     R"("sync_state" TEXT NOT NULL, "version" INTEGER NOT NULL, "last_synced_at" TEXT NULL, )"
     R"(PRIMARY KEY ("local_id")))"},
    {"financial_snapshot_items",
     R"(CREATE TABLE "financial_snapshot_items" ("local_id" TEXT NOT NULL, "remote_id" TEXT NULL, )"
     R"("snapshot_id" TEXT NOT NULL REFERENCES financial_snapshots (local_id), )"
     R"("entity_id" TEXT NOT NULL REFERENCES financial_entities (local_id), "entity_kind" TEXT NOT NULL, )"
     R"("name_at_snapshot" TEXT NOT NULL, "type_at_snapshot" TEXT NOT NULL, "value" REAL NOT NULL, )"
     R"("metadata_json" TEXT NOT NULL, "created_at" TEXT NOT NULL, "updated_at" TEXT NOT NULL, )"
     R"("deleted_at" TEXT NULL, "sync_state" TEXT NOT NULL, "version" INTEGER NOT NULL, )"
     R"("last_synced_at" TEXT NULL, PRIMARY KEY ("local_id")))"},
    {"current_financial_state",
     R"(CREATE TABLE "current_financial_state" ("id" TEXT NOT NULL CHECK (id = 'current'), )"
     R"("snapshot_id" TEXT NOT NULL REFERENCES financial_snapshots (local_id), "current_day" TEXT NOT NULL, )"
     R"("created_at" TEXT NOT NULL, "updated_at" TEXT NOT NULL, PRIMARY KEY ("id")))"},
    {"financial_settings", R"(CREATE TABLE "financial_settings" ("local_id" TEXT NOT NULL, "remote_id" TEXT NULL, )"
                           R"("settings_json" TEXT NOT NULL, "created_at" TEXT NOT NULL, "updated_at" TEXT NOT NULL, )"
                           R"("deleted_at" TEXT NULL, "sync_state" TEXT NOT NULL, "version" INTEGER NOT NULL, )"
                           R"("last_synced_at" TEXT NULL, PRIMARY KEY ("local_id")))"},
    {"simulation_settings", R"(CREATE TABLE "simulation_settings" ("local_id" TEXT NOT NULL, "remote_id" TEXT NULL, )"
                            R"("plan_id" TEXT NOT NULL REFERENCES plans (local_id), "settings_json" TEXT NOT NULL, )"
                            R"("created_at" TEXT NOT NULL, "updated_at" TEXT NOT NULL, "deleted_at" TEXT NULL, )"
                            R"("sync_state" TEXT NOT NULL, "version" INTEGER NOT NULL, "last_synced_at" TEXT NULL, )"
                            R"(PRIMARY KEY ("local_id")))"},
    {"local_preferences", R"(CREATE TABLE "local_preferences" ("key" TEXT NOT NULL, "value_json" TEXT NOT NULL, )"
                          R"("updated_at" TEXT NOT NULL, PRIMARY KEY ("key")))"},
    {"sync_metadata", R"(CREATE TABLE "sync_metadata" ("key" TEXT NOT NULL, "value" TEXT NOT NULL, )"
                      R"("updated_at" TEXT NOT NULL, PRIMARY KEY ("key")))"},
    {"schema_metadata", R"(CREATE TABLE "schema_metadata" ("key" TEXT NOT NULL, "value" TEXT NOT NULL, )"
                        R"("updated_at" TEXT NOT NULL, PRIMARY KEY ("key")))"},
};

// The order is part of the expectation: the list is compared with the names in creation order, so
// a new index belongs at the place where it is created, not at the end by habit.
const std::vector<std::string> expectedIndexes = {
    "idx_plans_updated_at",
    "idx_plans_deleted_at",
    "idx_financial_entities_kind",
    "idx_financial_entities_updated_at",
    "idx_financial_entities_deleted_at",
    "uniq_financial_snapshots_active_day",
    "idx_financial_snapshots_day",
    "idx_financial_snapshots_updated_at",
    "idx_financial_snapshots_deleted_at",
    "uniq_snapshot_item_active_entity",
    "idx_snapshot_items_snapshot",
    "idx_snapshot_items_entity",
    "idx_snapshot_items_kind",
    "idx_snapshot_items_entity_snapshot",
    "idx_simulation_settings_plan",
};

// Steps through the whole result and keeps the first column of each row. That column must not be
// NULL, since its text is dereferenced directly.
std::vector<std::string> column(sql::Connection& connection, const std::string& query) {
  sql::Statement statement = connection.prepare(query);
  std::vector<std::string> values;
  while (statement.step()) values.push_back(*statement.text(0));
  return values;
}

// Sorting by rowid yields the items of a new database in the order they were created, which is
// what lets callers compare order as well as content. The type is pasted into the SQL, so pass
// only a literal such as "table" or "index".
std::vector<std::string> schemaItems(TavorinDatabase& db, const std::string& type) {
  // The implicit primary-key indexes have no SQL text and are not ours.
  return column(db.connection(),
                "SELECT name FROM sqlite_master WHERE type = '" + type + "' AND sql IS NOT NULL ORDER BY rowid");
}

// Owns a database path for one test. The name depends on the process id alone, so parallel test
// processes stay apart, but two objects alive in one process would share a file. Declare it before
// the databases that use it: they are then destroyed, and their connections closed, before the
// file is removed.
class TemporaryFile {
 public:
  TemporaryFile()
      : path_(std::filesystem::temp_directory_path() / ("kestrova_store_" + std::to_string(::getpid()) + ".db")) {
    // A run that crashed may have left a file under a process id that is now in use again; a
    // missing file is no error here.
    std::filesystem::remove(path_);
  }
  ~TemporaryFile() { std::filesystem::remove(path_); }
  std::string path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

TEST(TavorinDatabaseTest, NewDatabaseHoldsTheExactTablesInSchemaOrderThenTheFifteenIndexes) {
  TavorinDatabase db = TavorinDatabase::inMemory();
  std::vector<std::string> tableNames;
  // The names are gathered in list order while each text is checked, so the list serves both the
  // exact statements and the creation order compared below.
  for (const auto& [name, sql] : expectedTables) {
    tableNames.push_back(name);
    EXPECT_EQ(firstText(db.connection(), "SELECT sql FROM sqlite_master WHERE name = '" + name + "'"), sql);
  }
  EXPECT_EQ(schemaItems(db, "table"), tableNames);
  EXPECT_EQ(schemaItems(db, "index"), expectedIndexes);
  // The full text matters for this index because its WHERE clause limits uniqueness to live items;
  // without it a soft-deleted item would block its replacement.
  EXPECT_EQ(firstText(db.connection(), "SELECT sql FROM sqlite_master WHERE name = 'uniq_snapshot_item_active_entity'"),
            "CREATE UNIQUE INDEX uniq_snapshot_item_active_entity ON financial_snapshot_items "
            "(snapshot_id, entity_id) WHERE deleted_at IS NULL");
  // The helper returns the integer the query yields, not a number of rows, so this reads the
  // stored version and expects it to equal schemaVersion.
  EXPECT_EQ(countRows(db.connection(), "PRAGMA user_version"), 1);
  // The tables come first, then the indexes.
  EXPECT_LT(
      countRows(db.connection(), "SELECT max(rowid) FROM sqlite_master WHERE type = 'table'"),
      countRows(db.connection(), "SELECT min(rowid) FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"));
}

TEST(TavorinDatabaseTest, NewDatabaseStartsPersistedWithoutUnsavedChanges) {
  // Being const, the object cannot call connection(), so these are the values a database has
  // before its first statement.
  const TavorinDatabase db = TavorinDatabase::inMemory();
  EXPECT_EQ(db.lastPersistenceOutcome(), PersistenceOutcome::persisted);
  EXPECT_FALSE(db.hasUnsavedSessionChanges());
  EXPECT_EQ(persistenceOutcomeNames.textForm(PersistenceOutcome::sessionOnly), "PersistenceOutcome.sessionOnly");
}

TEST(TavorinDatabaseTest, ReopeningCreatesNothing) {
  TemporaryFile file;
  {
    // The inner scope closes the first database before the second one opens the same file.
    TavorinDatabase db(file.path());
    // A schema item that goes missing stays missing: a second open must not run the creation.
    db.connection().exec("DROP INDEX idx_plans_updated_at");
  }
  TavorinDatabase reopened(file.path());
  // Fifteen indexes less the dropped one leaves 14; a repeated creation would either bring it back
  // to 15 or fail on the existing tables.
  EXPECT_EQ(schemaItems(reopened, "index").size(), 14u);
  EXPECT_EQ(countRows(reopened.connection(), "PRAGMA user_version"), 1);
}

TEST(TavorinDatabaseTest, StoredDatabaseOfAnotherVersionRefusesToOpen) {
  TemporaryFile file;
  {
    // A plain connection writes the version without any schema, so whatever the refused open might
    // create would show up in the last check.
    sql::Connection connection(file.path());
    connection.exec("PRAGMA user_version = 2");
  }
  try {
    // Constructing the database does not read the version yet; open() forces the check. The try
    // block is used instead of EXPECT_THROW so that the stored version and the message can be
    // examined.
    TavorinDatabase(file.path()).open();
    // Ends the test if the open succeeds, which would otherwise skip the catch block and pass
    // unnoticed.
    FAIL() << "a version 2 database was opened";
  } catch (const UnsupportedSchemaVersion& error) {
    EXPECT_EQ(error.storedVersion(), 2);
    EXPECT_STREQ(error.what(),
                 "The database has schema version 2, which this version of the app cannot open (it reads version 1)");
  }
  sql::Connection connection(file.path());
  // An empty sqlite_master shows that the version is checked before any table is created.
  EXPECT_EQ(countRows(connection, "SELECT count(*) FROM sqlite_master"), 0);
}

// The bundled SQLite enforces foreign keys from the start; a connection that starts without
// them, as with another build of SQLite, must have them once the database has opened.
TEST(TavorinDatabaseTest, ForeignKeysAreOnWhateverTheConnectionStartedWith) {
  // SQLite runs a registered extension on each new connection, which makes this a way to switch
  // foreign keys off before the database's own open. The unary plus turns the captureless lambda
  // into a plain function pointer.
  const auto keysOff = +[](sqlite3* connection, char**, const sqlite3_api_routines*) {
    return sqlite3_exec(connection, "PRAGMA foreign_keys = OFF", nullptr, nullptr, nullptr);
  };
  // SQLite declares the parameter as a function without arguments but calls it with the three
  // above, so the cast is the expected way to register it.
  const auto entryPoint = reinterpret_cast<void (*)()>(keysOff);
  ASSERT_EQ(sqlite3_auto_extension(entryPoint), SQLITE_OK);
  // This connection is the control: it must read 0 below, or the 1 of the database could simply be
  // the default of the SQLite build.
  sql::Connection bare;
  TavorinDatabase db = TavorinDatabase::inMemory();
  // The registration holds for the whole process, so it is withdrawn once both connections exist;
  // otherwise later tests would start without foreign keys too.
  sqlite3_cancel_auto_extension(entryPoint);
  EXPECT_EQ(countRows(bare, "PRAGMA foreign_keys"), 0);
  EXPECT_EQ(countRows(db.connection(), "PRAGMA foreign_keys"), 1);
}

// Temporary tables and sorts of user data stay in memory, never in a file in clear.
TEST(TavorinDatabaseTest, TemporaryStorageIsMemoryForTheSessionAndTheEncryptedFile) {
  TemporaryFile file;
  TavorinDatabase session = TavorinDatabase::inMemory();
  TavorinDatabase encrypted(file.path(), generateDatabaseKey());
  // In SQLite's numbering of temp_store, 0 is the build's default, 1 is file and 2 is memory.
  for (TavorinDatabase* db : {&session, &encrypted}) EXPECT_EQ(countRows(db->connection(), "PRAGMA temp_store"), 2);
}

TEST(TavorinDatabaseTest, RequireInjectedDatabaseRefusesNone) {
  TavorinDatabase db = TavorinDatabase::inMemory();
  // Comparing addresses shows that the very same database comes back, not another instance.
  EXPECT_EQ(&requireInjectedDatabase(&db), &db);
  try {
    requireInjectedDatabase(nullptr);
    FAIL() << "no database was accepted";
  } catch (const engine::ArgumentError& error) {
    EXPECT_STREQ(error.what(), "Must not be null");
    EXPECT_EQ(error.name(), "database");
  }
}

// A database with one plan, one entity and one snapshot, where references can be broken.
class StoreTablesTest : public ::testing::Test {
 protected:
  // Writes the parents that child rows refer to: plan p1, entity e1 and snapshot s1. None refers
  // to another, so their order is free. GoogleTest builds a new fixture for each test, so changes
  // to these rows do not carry over.
  void SetUp() override {
    write(PlanRowsCompanion::insert("p1", "Plan", "{}", "2030-01-01T00:00:00.000Z", "2030-01-01T00:00:00.000Z", 1));
    write(FinancialEntitiesCompanion::insert("e1", "cash_account", "Checking", "checking", "{}", createdAt, createdAt,
                                             "dirty", 1));
    write(FinancialSnapshotsCompanion::insert("s1", "2030-01-01", "manual", createdAt, createdAt, "dirty", 1));
  }
  template <typename Companion>
  void write(const Companion& companion) {
    // The first write also opens the database, so the tables exist by the time the insert runs.
    sql::insert(db.connection(), companion.values());
  }
  // Builds an item without writing it, so a test can clear or set fields first. The ids are not
  // checked here, which lets tests pass unknown ones to provoke a foreign key failure.
  FinancialSnapshotItemsCompanion item(const std::string& id, const std::string& snapshot, const std::string& entity) {
    return FinancialSnapshotItemsCompanion::insert({.localId = id,
                                                    .snapshotId = snapshot,
                                                    .entityId = entity,
                                                    .entityKind = "cash_account",
                                                    .nameAtSnapshot = "Checking",
                                                    .typeAtSnapshot = "checking",
                                                    .value = 1250.5,
                                                    .metadataJson = "{}",
                                                    .createdAt = createdAt,
                                                    .updatedAt = createdAt,
                                                    .syncState = "dirty",
                                                    .version = 1});
  }
  int64_t count(const std::string& query) { return countRows(db.connection(), query); }

  const std::string createdAt = "2030-01-01T00:00:00.000Z";
  TavorinDatabase db = TavorinDatabase::inMemory();
};

TEST_F(StoreTablesTest, InsertFormsWriteTheirOwnValuesAndLeaveTheRestAbsent) {
  const sql::Companion plan = PlanRowsCompanion::insert("p2", "Plan", "{}", createdAt, createdAt, 4).values();
  std::vector<std::string> planColumns;
  for (const auto& [name, value] : plan.toColumns()) planColumns.push_back(name);
  // Seven of the table's twelve columns are named. The other five are left out altogether instead
  // of being sent as NULL, so the table decides their value. The sync state was not passed in; the
  // insert form supplies it.
  EXPECT_EQ(planColumns, (std::vector<std::string>{"local_id", "name", "plan_json", "created_at", "updated_at",
                                                   "sync_state", "version"}));
  sql::insert(db.connection(), plan);
  // In SQL, joining text with a NULL gives NULL, so quote() first turns each NULL into the word
  // itself. Five of them, then the state and the version 4, make up the expected text.
  EXPECT_EQ(firstText(db.connection(),
                      "SELECT quote(remote_id) || quote(start_day) || quote(end_day) || quote(deleted_at) || "
                      "quote(last_synced_at) || ' ' || sync_state || ' ' || version FROM plans WHERE local_id = 'p2'"),
            "NULLNULLNULLNULLNULL dirty 4");

  write(SimulationSettingsRowsCompanion::insert("ss1", "p1", "{}", createdAt, createdAt));
  // This form takes no id and fills in a fixed one, so a second such insert would collide on the
  // primary key.
  write(FinancialSettingsCompanion::insert("{}", createdAt, createdAt));
  EXPECT_EQ(firstText(db.connection(), "SELECT sync_state || version FROM simulation_settings"), "dirty1");
  EXPECT_EQ(firstText(db.connection(), "SELECT local_id || ' ' || sync_state || version FROM financial_settings"),
            "financial_settings dirty1");
}

TEST_F(StoreTablesTest, SnapshotWithoutTotalsHoldsZeroesAndEntityHoldsNulls) {
  const sql::Companion snapshot =
      FinancialSnapshotsCompanion::insert("s2", "2030-01-02", "manual", createdAt, createdAt, "dirty", 1).values();
  // The zeroes read below must come from the column defaults, so the companion may not carry the
  // totals itself.
  EXPECT_FALSE(snapshot.toColumns().contains("total_cash"));
  sql::insert(db.connection(), snapshot);
  sql::Statement read = db.connection().prepare("SELECT * FROM financial_snapshots WHERE local_id = 's2'");
  ASSERT_TRUE(read.step());
  const FinancialSnapshotRow row = FinancialSnapshotRow::read(sql::RowReader(read));
  for (const double total :
       {row.totalCash, row.totalInvestments, row.totalOtherAssets, row.totalAssets, row.totalDebts, row.netWorth}) {
    EXPECT_EQ(total, 0.0);
  }
  EXPECT_EQ(row.note, std::nullopt);
  // The one row counted is e1 from SetUp, whose insert form set none of these columns.
  EXPECT_EQ(count("SELECT count(*) FROM financial_entities WHERE remote_id IS NULL AND owner_ids_json IS NULL "
                  "AND deleted_at IS NULL AND last_synced_at IS NULL"),
            1);
}

TEST_F(StoreTablesTest, RequiredColumnsWithoutDefaultsAreReportedMissing) {
  FinancialSnapshotsCompanion snapshot =
      FinancialSnapshotsCompanion::insert("s2", "2030-01-02", "manual", createdAt, createdAt, "dirty", 1);
  // Assigning empty braces makes the field absent, as if it had never been given.
  snapshot.source = {};
  FinancialSnapshotItemsCompanion itemWithoutValue = item("i1", "s1", "e1");
  itemWithoutValue.value = {};
  PlanRowsCompanion update{.name = "Renamed"};
  // The totals are absent too and are NOT NULL, but they have defaults, so only the source is
  // reported.
  EXPECT_EQ(sql::validateIntegrity(snapshot.values(), true),
            (std::vector<sql::IntegrityFailure>{{"source", "is required"}}));
  EXPECT_EQ(sql::validateIntegrity(itemWithoutValue.values(), true),
            (std::vector<sql::IntegrityFailure>{{"value", "is required"}}));
  // A plan has seven required columns without a default; with only the name given, six are
  // missing. The same companion passes with false, as an update may leave columns out.
  EXPECT_EQ(sql::validateIntegrity(update.values(), true).size(), 6u);
  EXPECT_TRUE(sql::validateIntegrity(update.values(), false).empty());
}

TEST_F(StoreTablesTest, ForeignKeysAreEnforced) {
  // Only a constraint error counts as a refusal. Any other SQLite error gives false and fails the
  // expectation, so a misspelt statement cannot pass for a refusal.
  const auto refused = [&](const std::function<void()>& action) {
    try {
      action();
      return false;
    } catch (const sql::SqliteError& error) {
      return error.primaryResultCode() == SQLITE_CONSTRAINT;
    }
  };
  EXPECT_TRUE(refused([&] { write(item("i1", "nowhere", "e1")); }));
  // The id i1 can be used again because the refused insert left no row behind.
  EXPECT_TRUE(refused([&] { write(item("i1", "s1", "nobody")); }));
  EXPECT_TRUE(
      refused([&] { write(SimulationSettingsRowsCompanion::insert("ss1", "nowhere", "{}", createdAt, createdAt)); }));

  // Soft deletion only fills deleted_at. The row still exists and still holds its references, so
  // neither its snapshot nor its entity can be deleted.
  FinancialSnapshotItemsCompanion softDeleted = item("i1", "s1", "e1");
  softDeleted.bookkeeping.deletedAt = createdAt;
  write(softDeleted);
  EXPECT_TRUE(refused([&] { db.connection().exec("DELETE FROM financial_snapshots"); }));
  EXPECT_TRUE(refused([&] { db.connection().exec("DELETE FROM financial_entities"); }));
  write(SimulationSettingsRowsCompanion::insert("ss1", "p1", "{}", createdAt, createdAt));
  EXPECT_TRUE(refused([&] { db.connection().exec("DELETE FROM plans"); }));
  // The snapshot s1 exists and every required column is given, leaving the CHECK on the id as the
  // reason for the refusal.
  EXPECT_TRUE(refused([&] {
    write(CurrentFinancialStatesCompanion{
        .id = "other", .snapshotId = "s1", .currentDay = "2030-01-01", .createdAt = createdAt, .updatedAt = createdAt});
  }));
}

TEST_F(StoreTablesTest, OneLiveSnapshotPerDayAndOneLiveItemPerEntityInASnapshot) {
  // Shares its day with s1 but not its id, so the primary key cannot be what refuses it. It runs
  // twice: refused while s1 is live, accepted after s1 is soft-deleted.
  const auto secondSnapshot = [&] {
    write(FinancialSnapshotsCompanion::insert("s2", "2030-01-01", "manual", createdAt, createdAt, "dirty", 1));
  };
  EXPECT_THROW(secondSnapshot(), sql::SqliteError);
  // Any value other than NULL takes the row out of the live ones, so it need not be a real time.
  db.connection().exec("UPDATE financial_snapshots SET deleted_at = 'x' WHERE local_id = 's1'");
  EXPECT_NO_THROW(secondSnapshot());

  write(item("i1", "s2", "e1"));
  EXPECT_THROW(write(item("i2", "s2", "e1")), sql::SqliteError);
  // Removing i1 from the live rows frees the pair s2 and e1, and the same insert of i2 that has
  // just failed goes through.
  db.connection().exec("UPDATE financial_snapshot_items SET deleted_at = 'x' WHERE local_id = 'i1'");
  EXPECT_NO_THROW(write(item("i2", "s2", "e1")));
}

TEST_F(StoreTablesTest, RowsReadBackAsWritten) {
  write(item("i1", "s1", "e1"));
  // The alias is given to the select list, the FROM clause and the reader alike; change it in all
  // three places together.
  sql::Statement read = db.connection().prepare("SELECT " + sql::selectList(db.financialSnapshotItems(), "i") +
                                                " FROM financial_snapshot_items AS i");
  ASSERT_TRUE(read.step());
  // The inner braces hold the bookkeeping fields, which come first in the struct although the
  // table spreads them around the item's own columns. The value 1250.5 has an exact binary form,
  // so comparing it for equality is sound.
  const FinancialSnapshotItem expected{
      {"i1", std::nullopt, createdAt, createdAt, std::nullopt, "dirty", 1, std::nullopt},
      "s1",
      "e1",
      "cash_account",
      "Checking",
      "checking",
      1250.5,
      "{}"};
  EXPECT_EQ(FinancialSnapshotItem::read(sql::RowReader(read, "i")), expected);
}

}  // namespace
}  // namespace kestrova::app
