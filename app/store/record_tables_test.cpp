/*
 * Checks the column lists of the store's tables in two ways. One test compares each table's CREATE
 * statement with its full expected text. The others share a fixture that creates the tables and
 * sends one fully filled record per table through insert, a raw look at the stored columns, a read
 * into the row struct and a conversion back to values. Because a record's values differ from
 * column to column, two members swapped in a list show up as a mismatch. Tables with foreign keys
 * get their parent rows before the record under test.
 */
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/store/financial_history_tables.h"
#include "app/store/plan_tables.h"
#include "app/store/preference_tables.h"
#include "app/store/sql/connection.h"
#include "app/store/sql/row_reader.h"
#include "app/store/sql/sql_test_support.h"
#include "app/store/sql/table_writes.h"

namespace kestrova::app {
namespace {

using sql::testing::firstText;

struct CreateStatementCase {
  // Held by reference, so the definition has to outlive the list of cases; the table accessors
  // return objects that do.
  const sql::TableDefinition& table;
  std::string expected;
};

// Compares whole statements, so column order, nullability, defaults, foreign keys and the primary
// key all count. A deliberate schema change has to be repeated here. IF NOT EXISTS also means that
// the statement leaves a table already present in a database as it was, whatever changes in the
// column list.
TEST(RecordTablesTest, TablesDeclareTheStoredSchema) {
  // Adjacent raw literals join into one string, so the blank at the end of a piece is part of the
  // expected SQL. The last piece of a case closes the key's parenthesis and then the column
  // list's.
  const std::vector<CreateStatementCase> cases = {
      {financialEntitiesTable(),
       R"(CREATE TABLE IF NOT EXISTS "financial_entities" ("local_id" TEXT NOT NULL, "remote_id" TEXT NULL, )"
       R"("entity_kind" TEXT NOT NULL, "name" TEXT NOT NULL, "entity_type" TEXT NOT NULL, )"
       R"("owner_ids_json" TEXT NULL, "metadata_json" TEXT NOT NULL, "created_at" TEXT NOT NULL, )"
       R"("updated_at" TEXT NOT NULL, "deleted_at" TEXT NULL, "sync_state" TEXT NOT NULL, )"
       R"("version" INTEGER NOT NULL, "last_synced_at" TEXT NULL, PRIMARY KEY ("local_id")))"},
      {financialSnapshotsTable(),
       R"(CREATE TABLE IF NOT EXISTS "financial_snapshots" ("local_id" TEXT NOT NULL, "remote_id" TEXT NULL, )"
       R"("snapshot_day" TEXT NOT NULL, "source" TEXT NOT NULL, "note" TEXT NULL, )"
       R"("total_cash" REAL NOT NULL DEFAULT 0.0, "total_investments" REAL NOT NULL DEFAULT 0.0, )"
       R"("total_other_assets" REAL NOT NULL DEFAULT 0.0, "total_assets" REAL NOT NULL DEFAULT 0.0, )"
       R"("total_debts" REAL NOT NULL DEFAULT 0.0, "net_worth" REAL NOT NULL DEFAULT 0.0, )"
       R"("created_at" TEXT NOT NULL, "updated_at" TEXT NOT NULL, "deleted_at" TEXT NULL, )"
       R"("sync_state" TEXT NOT NULL, "version" INTEGER NOT NULL, "last_synced_at" TEXT NULL, )"
       R"(PRIMARY KEY ("local_id")))"},
      {financialSnapshotItemsTable(),
       R"(CREATE TABLE IF NOT EXISTS "financial_snapshot_items" ("local_id" TEXT NOT NULL, "remote_id" TEXT NULL, )"
       R"("snapshot_id" TEXT NOT NULL REFERENCES financial_snapshots (local_id), )"
       R"("entity_id" TEXT NOT NULL REFERENCES financial_entities (local_id), "entity_kind" TEXT NOT NULL, )"
       R"("name_at_snapshot" TEXT NOT NULL, "type_at_snapshot" TEXT NOT NULL, "value" REAL NOT NULL, )"
       R"("metadata_json" TEXT NOT NULL, "created_at" TEXT NOT NULL, "updated_at" TEXT NOT NULL, )"
       R"("deleted_at" TEXT NULL, "sync_state" TEXT NOT NULL, "version" INTEGER NOT NULL, )"
       R"("last_synced_at" TEXT NULL, PRIMARY KEY ("local_id")))"},
      {planRowsTable(),
       R"(CREATE TABLE IF NOT EXISTS "plans" ("local_id" TEXT NOT NULL, "remote_id" TEXT NULL, )"
       R"("name" TEXT NOT NULL, "plan_json" TEXT NOT NULL, "start_day" TEXT NULL, "end_day" TEXT NULL, )"
       R"("created_at" TEXT NOT NULL, "updated_at" TEXT NOT NULL, "deleted_at" TEXT NULL, )"
       R"("sync_state" TEXT NOT NULL, "version" INTEGER NOT NULL, "last_synced_at" TEXT NULL, )"
       R"(PRIMARY KEY ("local_id")))"},
      {simulationSettingsRowsTable(),
       R"(CREATE TABLE IF NOT EXISTS "simulation_settings" ("local_id" TEXT NOT NULL, "remote_id" TEXT NULL, )"
       R"("plan_id" TEXT NOT NULL REFERENCES plans (local_id), "settings_json" TEXT NOT NULL, )"
       R"("created_at" TEXT NOT NULL, "updated_at" TEXT NOT NULL, "deleted_at" TEXT NULL, )"
       R"("sync_state" TEXT NOT NULL, "version" INTEGER NOT NULL, "last_synced_at" TEXT NULL, )"
       R"(PRIMARY KEY ("local_id")))"},
      {financialSettingsTable(),
       R"(CREATE TABLE IF NOT EXISTS "financial_settings" ("local_id" TEXT NOT NULL, "remote_id" TEXT NULL, )"
       R"("settings_json" TEXT NOT NULL, "created_at" TEXT NOT NULL, "updated_at" TEXT NOT NULL, )"
       R"("deleted_at" TEXT NULL, "sync_state" TEXT NOT NULL, "version" INTEGER NOT NULL, )"
       R"("last_synced_at" TEXT NULL, PRIMARY KEY ("local_id")))"},
      {currentFinancialStatesTable(),
       R"(CREATE TABLE IF NOT EXISTS "current_financial_state" ("id" TEXT NOT NULL CHECK (id = 'current'), )"
       R"("snapshot_id" TEXT NOT NULL REFERENCES financial_snapshots (local_id), "current_day" TEXT NOT NULL, )"
       R"("created_at" TEXT NOT NULL, "updated_at" TEXT NOT NULL, PRIMARY KEY ("id")))"},
      {localPreferencesTable(),
       R"(CREATE TABLE IF NOT EXISTS "local_preferences" ("key" TEXT NOT NULL, "value_json" TEXT NOT NULL, )"
       R"("updated_at" TEXT NOT NULL, PRIMARY KEY ("key")))"},
      {syncMetadataTable(),
       R"(CREATE TABLE IF NOT EXISTS "sync_metadata" ("key" TEXT NOT NULL, "value" TEXT NOT NULL, )"
       R"("updated_at" TEXT NOT NULL, PRIMARY KEY ("key")))"},
      {schemaMetadataTable(),
       R"(CREATE TABLE IF NOT EXISTS "schema_metadata" ("key" TEXT NOT NULL, "value" TEXT NOT NULL, )"
       R"("updated_at" TEXT NOT NULL, PRIMARY KEY ("key")))"},
  };
  // EXPECT rather than ASSERT, so one differing table does not hide the next; the table name in
  // the message tells which case failed.
  for (const CreateStatementCase& c : cases) EXPECT_EQ(c.table.createStatement(), c.expected) << c.table.name;
}

// Every slot of the bookkeeping given, each with a value no other column of the row holds.
BookkeepingSlots everyBookkeepingSlot(const std::string& prefix, int64_t version) {
  // With prefix "p" and version 3 this gives "p-local", "p-remote" and so on, with 3 as the
  // version. The suffixes have to stay distinct, or a swap of two bookkeeping columns would pass
  // unseen.
  return {.localId = prefix + "-local",
          .remoteId = prefix + "-remote",
          .createdAt = prefix + "-created",
          .updatedAt = prefix + "-updated",
          .deletedAt = prefix + "-deleted",
          .syncState = prefix + "-sync",
          .version = version,
          .lastSyncedAt = prefix + "-synced"};
}

RowBookkeeping everyBookkeepingValue(const std::string& prefix, int64_t version) {
  // The row-side twin of everyBookkeepingSlot: same suffixes, same version. The values are matched
  // to RowBookkeeping's members by position, and most are strings, so reordering them still
  // compiles and surfaces only as a failed comparison.
  return {prefix + "-local",
          prefix + "-remote",
          prefix + "-created",
          prefix + "-updated",
          prefix + "-deleted",
          prefix + "-sync",
          version,
          prefix + "-synced"};
}

// Each column's stored value as SQLite quotes it.
using StoredColumns = std::vector<std::pair<std::string, std::string>>;

// Googletest builds a new fixture object for each test, so a test gets its own connection and
// SetUp runs before its body.
class RecordRoundTripTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Holds the tables that have a row struct; sync_metadata and schema_metadata have none and
    // appear in the statement test alone. Referenced tables come before those that point at them,
    // although SQLite looks up a REFERENCES target when rows are written, not when the table is
    // created.
    for (const auto* table : {&financialEntitiesTable(), &financialSnapshotsTable(), &financialSnapshotItemsTable(),
                              &planRowsTable(), &simulationSettingsRowsTable(), &financialSettingsTable(),
                              &currentFinancialStatesTable(), &localPreferencesTable()}) {
      db.exec(table->createStatement());
    }
  }

  // Inserts the companion, checks each column as stored under its SQL name, then reads the row
  // back and writes its values anew: a column wired to another member shows in one of the three.
  template <typename Row, typename RowCompanion>
  void expectRoundTrip(const RowCompanion& companion, const Row& expected, const StoredColumns& stored) {
    // The Companion is a temporary, but its table pointer leads to a definition that outlives it,
    // so the reference stays usable through the whole method.
    const sql::TableDefinition& table = *companion.values().table;
    // Adds the table name to each failure below, since all the round-trip tests report from these
    // same lines.
    SCOPED_TRACE(table.name);
    sql::insert(db, companion.values());
    // Stops here on a mismatch, because the last loop uses positions in stored to index the
    // table's columns. It also forces a new column to be listed in the test: a plan needs 12
    // entries, 8 for bookkeeping and 4 of its own.
    ASSERT_EQ(stored.size(), table.columns.size());
    for (const auto& [column, value] : stored) {
      // quote() returns an SQL literal, which keeps the storage type visible: the text Plan comes
      // back as 'Plan' in quotes, the integer 3 as a bare 3. Asking by column name tests the write
      // side alone: were the slots of name and plan_json swapped, this query for name would return
      // the JSON.
      EXPECT_EQ(firstText(db, "SELECT quote(" + sql::quoted(column) + ") FROM " + sql::quoted(table.name)), value)
          << column;
    }

    // Needs no WHERE clause: the table under test holds just the one row, as parent rows go into
    // other tables.
    sql::Statement select = db.prepare("SELECT " + sql::selectList(table) + " FROM " + sql::quoted(table.name));
    // Without a current row there is nothing for the RowReader to read, so the test ends here
    // instead of going on.
    ASSERT_TRUE(select.step());
    // Reads while the statement still stands on its row. Comparing the whole struct tests the
    // wiring from column to row member, apart from the write side checked above.
    const Row read = Row::read(sql::RowReader(select));
    EXPECT_EQ(read, expected);

    // Third leg: the row just read is turned back into values, which tests the way from row
    // members to columns.
    const sql::RowValues values = read.values();
    // Guards the indexing in the loop below, which would otherwise run past the end of a shorter
    // list.
    ASSERT_EQ(values.values.size(), stored.size());
    // Goes by position, so stored has to list the columns in the table's own order, not merely
    // contain them all.
    for (size_t i = 0; i < stored.size(); ++i) {
      EXPECT_EQ(values.table->columns[i].name, stored[i].first);
      // displayText gives the bare value while stored holds SQL literals, so the quotes come off
      // first: 'Plan' is compared as Plan, and 3 stays 3.
      EXPECT_EQ(sql::displayText(values.values[i]), unquoted(stored[i].second)) << stored[i].first;
    }
  }

  static std::string unquoted(const std::string& literal) {
    // Numbers have no leading quote and pass through unchanged. The length test keeps size() - 2
    // from wrapping around on very short input. Quotes doubled inside a literal are not folded
    // back, so the test values must contain no single quotes.
    return literal.size() >= 2 && literal.front() == '\'' ? literal.substr(1, literal.size() - 2) : literal;
  }

  sql::Connection db;
};

TEST_F(RecordRoundTripTest, FinancialEntityKeepsEveryColumnInItsOwnPlace) {
  // Filled slot by slot rather than through insert, so that the nullable columns hold values too
  // and take part in the check.
  FinancialEntitiesCompanion companion{.bookkeeping = everyBookkeepingSlot("e", 7),
                                       .entityKind = "kind",
                                       .name = "Checking",
                                       .entityType = "type",
                                       .ownerIdsJson = "[\"u1\"]",
                                       .metadataJson = "{\"m\":1}"};
  // Initialized by position, so the order follows the members as FinancialEntity declares them.
  const FinancialEntity expected{everyBookkeepingValue("e", 7), "kind", "Checking", "type", "[\"u1\"]", "{\"m\":1}"};
  expectRoundTrip(companion, expected,
                  {{"local_id", "'e-local'"},
                   {"remote_id", "'e-remote'"},
                   {"entity_kind", "'kind'"},
                   {"name", "'Checking'"},
                   {"entity_type", "'type'"},
                   {"owner_ids_json", "'[\"u1\"]'"},
                   {"metadata_json", "'{\"m\":1}'"},
                   {"created_at", "'e-created'"},
                   {"updated_at", "'e-updated'"},
                   {"deleted_at", "'e-deleted'"},
                   {"sync_state", "'e-sync'"},
                   {"version", "7"},
                   {"last_synced_at", "'e-synced'"}});
}

// Covers the REAL columns, six neighbours of the same type that could be swapped without a
// compiler error.
TEST_F(RecordRoundTripTest, FinancialSnapshotKeepsEveryColumnInItsOwnPlace) {
  // The totals are six different numbers, not a consistent balance: 1.5, 2.5 and 3.5 add up to
  // 7.5, yet totalAssets is 4.5. Halves are exact in binary, so quote() prints them short and the
  // comparison of doubles is exact.
  FinancialSnapshotsCompanion companion{.bookkeeping = everyBookkeepingSlot("s", 8),
                                        .snapshotDay = "2030-01-01",
                                        .source = "manual",
                                        .note = "year end",
                                        .totalCash = 1.5,
                                        .totalInvestments = 2.5,
                                        .totalOtherAssets = 3.5,
                                        .totalAssets = 4.5,
                                        .totalDebts = 5.5,
                                        .netWorth = 6.5};
  const FinancialSnapshotRow expected{
      everyBookkeepingValue("s", 8), "2030-01-01", "manual", "year end", 1.5, 2.5, 3.5, 4.5, 5.5, 6.5};
  expectRoundTrip(companion, expected,
                  {{"local_id", "'s-local'"},
                   {"remote_id", "'s-remote'"},
                   {"snapshot_day", "'2030-01-01'"},
                   {"source", "'manual'"},
                   {"note", "'year end'"},
                   {"total_cash", "1.5"},
                   {"total_investments", "2.5"},
                   {"total_other_assets", "3.5"},
                   {"total_assets", "4.5"},
                   {"total_debts", "5.5"},
                   {"net_worth", "6.5"},
                   {"created_at", "'s-created'"},
                   {"updated_at", "'s-updated'"},
                   {"deleted_at", "'s-deleted'"},
                   {"sync_state", "'s-sync'"},
                   {"version", "8"},
                   {"last_synced_at", "'s-synced'"}});
}

TEST_F(RecordRoundTripTest, FinancialSnapshotItemKeepsEveryColumnInItsOwnPlace) {
  // The item refers to a snapshot and an entity, so both parents go in first, under the local_ids
  // "snapshot" and "entity" that the companion below uses.
  sql::insert(db,
              FinancialSnapshotsCompanion::insert("snapshot", "2030-01-01", "manual", "t0", "t0", "dirty", 1).values());
  sql::insert(
      db,
      FinancialEntitiesCompanion::insert("entity", "kind", "Checking", "type", "{}", "t0", "t0", "dirty", 1).values());
  // nameAtSnapshot and typeAtSnapshot are columns of the item itself, written here directly and
  // not fetched from the entity row.
  FinancialSnapshotItemsCompanion companion{.bookkeeping = everyBookkeepingSlot("i", 9),
                                            .snapshotId = "snapshot",
                                            .entityId = "entity",
                                            .entityKind = "kind",
                                            .nameAtSnapshot = "Checking",
                                            .typeAtSnapshot = "type",
                                            .value = 12.25,
                                            .metadataJson = "{\"m\":2}"};
  // 12.25 is exact in binary, so it survives the trip through a REAL column and compares equal.
  const FinancialSnapshotItem expected{
      everyBookkeepingValue("i", 9), "snapshot", "entity", "kind", "Checking", "type", 12.25, "{\"m\":2}"};
  expectRoundTrip(companion, expected,
                  {{"local_id", "'i-local'"},
                   {"remote_id", "'i-remote'"},
                   {"snapshot_id", "'snapshot'"},
                   {"entity_id", "'entity'"},
                   {"entity_kind", "'kind'"},
                   {"name_at_snapshot", "'Checking'"},
                   {"type_at_snapshot", "'type'"},
                   {"value", "12.25"},
                   {"metadata_json", "'{\"m\":2}'"},
                   {"created_at", "'i-created'"},
                   {"updated_at", "'i-updated'"},
                   {"deleted_at", "'i-deleted'"},
                   {"sync_state", "'i-sync'"},
                   {"version", "9"},
                   {"last_synced_at", "'i-synced'"}});
}

TEST_F(RecordRoundTripTest, PlanRowKeepsEveryColumnInItsOwnPlace) {
  // Sets startDay and endDay, which insert does not take as arguments, so both nullable day
  // columns are checked with different values.
  PlanRowsCompanion companion{.bookkeeping = everyBookkeepingSlot("p", 3),
                              .name = "Plan",
                              .planJson = "{\"p\":1}",
                              .startDay = "2030-01-01",
                              .endDay = "2060-12-31"};
  const PlanRow expected{everyBookkeepingValue("p", 3), "Plan", "{\"p\":1}", "2030-01-01", "2060-12-31"};
  expectRoundTrip(companion, expected,
                  {{"local_id", "'p-local'"},
                   {"remote_id", "'p-remote'"},
                   {"name", "'Plan'"},
                   {"plan_json", "'{\"p\":1}'"},
                   {"start_day", "'2030-01-01'"},
                   {"end_day", "'2060-12-31'"},
                   {"created_at", "'p-created'"},
                   {"updated_at", "'p-updated'"},
                   {"deleted_at", "'p-deleted'"},
                   {"sync_state", "'p-sync'"},
                   {"version", "3"},
                   {"last_synced_at", "'p-synced'"}});
}

TEST_F(RecordRoundTripTest, SimulationSettingsRowKeepsEveryColumnInItsOwnPlace) {
  // The parent plan for plan_id. Its local_id "plan" has to equal planId below, and its content
  // plays no part in the check, since the queries read simulation_settings.
  sql::insert(db, PlanRowsCompanion::insert("plan", "Plan", "{}", "t0", "t0", 1).values());
  SimulationSettingsRowsCompanion companion{
      .bookkeeping = everyBookkeepingSlot("ss", 4), .planId = "plan", .settingsJson = "{\"runs\":100}"};
  const SimulationSettingsRow expected{everyBookkeepingValue("ss", 4), "plan", "{\"runs\":100}"};
  expectRoundTrip(companion, expected,
                  {{"local_id", "'ss-local'"},
                   {"remote_id", "'ss-remote'"},
                   {"plan_id", "'plan'"},
                   {"settings_json", "'{\"runs\":100}'"},
                   {"created_at", "'ss-created'"},
                   {"updated_at", "'ss-updated'"},
                   {"deleted_at", "'ss-deleted'"},
                   {"sync_state", "'ss-sync'"},
                   {"version", "4"},
                   {"last_synced_at", "'ss-synced'"}});
}

TEST_F(RecordRoundTripTest, FinancialSettingKeepsEveryColumnInItsOwnPlace) {
  // Uses "fs-local" as local_id, not the fixed id that insert gives; the schema accepts it because
  // this table has no CHECK on its key.
  FinancialSettingsCompanion companion{.bookkeeping = everyBookkeepingSlot("fs", 5), .settingsJson = "{\"f\":1}"};
  const FinancialSetting expected{everyBookkeepingValue("fs", 5), "{\"f\":1}"};
  expectRoundTrip(companion, expected,
                  {{"local_id", "'fs-local'"},
                   {"remote_id", "'fs-remote'"},
                   {"settings_json", "'{\"f\":1}'"},
                   {"created_at", "'fs-created'"},
                   {"updated_at", "'fs-updated'"},
                   {"deleted_at", "'fs-deleted'"},
                   {"sync_state", "'fs-sync'"},
                   {"version", "5"},
                   {"last_synced_at", "'fs-synced'"}});
}

TEST_F(RecordRoundTripTest, CurrentFinancialStateRowKeepsEveryColumnInItsOwnPlace) {
  // Parent row for snapshot_id; the state's other columns refer to nothing.
  sql::insert(db,
              FinancialSnapshotsCompanion::insert("snapshot", "2030-01-01", "manual", "t0", "t0", "dirty", 1).values());
  // The id cannot be a free test value as in the other tables: the CHECK lets only "current"
  // through, and anything else would make the insert fail.
  CurrentFinancialStatesCompanion companion{.id = "current",
                                            .snapshotId = "snapshot",
                                            .currentDay = "2030-02-03",
                                            .createdAt = "created",
                                            .updatedAt = "updated"};
  // Five plain strings by position, without a bookkeeping part, matching the five columns expected
  // below.
  const CurrentFinancialStateRow expected{"current", "snapshot", "2030-02-03", "created", "updated"};
  expectRoundTrip(companion, expected,
                  {{"id", "'current'"},
                   {"snapshot_id", "'snapshot'"},
                   {"current_day", "'2030-02-03'"},
                   {"created_at", "'created'"},
                   {"updated_at", "'updated'"}});
}

TEST_F(RecordRoundTripTest, LocalPreferenceKeepsEveryColumnInItsOwnPlace) {
  // The value "key" equals the name of its column, which does no harm: quote() returns it in
  // single quotes, and the other two columns hold different texts. No parent row is needed, as the
  // table has no foreign key.
  const LocalPreferencesCompanion companion{.key = "key", .valueJson = "{\"v\":1}", .updatedAt = "updated"};
  const LocalPreference expected{"key", "{\"v\":1}", "updated"};
  expectRoundTrip(companion, expected, {{"key", "'key'"}, {"value_json", "'{\"v\":1}'"}, {"updated_at", "'updated'"}});
}

}  // namespace
}  // namespace kestrova::app
