/*
 * Runs the repository against an in-memory database, with a clock the tests set by hand. Saves go
 * through the repository, while the stored rows are checked by a direct query, because the
 * repository's own reads hide soft-deleted rows and all bookkeeping. Rows that a save would not
 * produce, such as deleted, duplicate or malformed ones, are inserted straight into the table. The
 * plan row has to exist before a settings row that refers to it.
 */
#include "app/data/simulation_settings_repository.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/store/sql/row_reader.h"
#include "app/store/sql/sql_errors.h"
#include "app/store/sql/sql_test_support.h"
#include "app/store/sql/table_writes.h"
#include "app/store/write_unit_test_support.h"
#include "engine/base/errors.h"

namespace kestrova::app {
namespace {

using testing::waitForTask;

using engine::DateTime;

// The order of the members matters: `repository` takes the address of `db` when it is built, so
// `db` is declared first. The clock reads `now` at each call, so a test moves time on by assigning
// to it.
class SimulationSettingsRepositoryTest : public ::testing::Test {
 protected:
  // A settings row refers to its plan by foreign key, so without this row every save for `p1`
  // would fail.
  void SetUp() override { addPlan("p1"); }

  DateTime now = DateTime::utc(2025, 3, 1, 8, 15, 30, 125);
  TavorinDatabase db = TavorinDatabase::inMemory();
  SimulationSettingsRepository repository{&db, [this] { return now; }};

  void addPlan(const std::string& id) {
    sql::insert(db.connection(), PlanRowsCompanion::insert(id, "Plan " + id, "{}", "2024-01-01T00:00:00.000Z",
                                                           "2024-01-01T00:00:00.000Z", 1)
                                     .values());
  }
  // A row as a synchronised or older copy of the app may have left it.
  void storeRawRow(const std::string& localId, const std::string& planId, const std::string& settingsJson,
                   NullableText deletedAt = std::nullopt, int64_t version = 1) {
    SimulationSettingsRowsCompanion record = SimulationSettingsRowsCompanion::insert(
        localId, planId, settingsJson, "2024-01-01T00:00:00.000Z", "2024-01-01T00:00:00.000Z");
    // The deletion time and the sync state are set together, so that a deleted row looks as a soft
    // delete leaves it and not like a pending edit.
    record.bookkeeping.deletedAt = deletedAt;
    record.bookkeeping.syncState = deletedAt ? "deleted" : "dirty";
    record.bookkeeping.version = version;
    sql::insert(db.connection(), record.values());
  }
  // Finds soft-deleted rows and duplicates too, so a size of 1 proves that a save left no second
  // row behind.
  std::vector<SimulationSettingsRow> rows(const std::string& planId) {
    sql::Statement statement = db.connection().prepare("SELECT " + sql::selectList(simulationSettingsRowsTable()) +
                                                       " FROM simulation_settings WHERE plan_id = ?");
    statement.bind(1, planId);
    std::vector<SimulationSettingsRow> found;
    while (statement.step()) found.push_back(SimulationSettingsRow::read(sql::RowReader(statement)));
    return found;
  }
  // Counts the rows of all plans, deleted ones included, so 0 means that nothing at all was
  // written.
  int64_t rowCount() { return sql::testing::countRows(db.connection(), "SELECT count(*) FROM simulation_settings"); }
};

TEST_F(SimulationSettingsRepositoryTest, FirstUpsertInsertsADirtyRowAtVersionOne) {
  const SimulationSettings settings{.planId = "p1", .runCount = 500};
  waitForTask(repository.upsert(settings));

  const std::vector<SimulationSettingsRow> stored = rows("p1");
  ASSERT_EQ(stored.size(), 1u);
  // The id is generated, so its length is checked here and its value is then copied into the
  // expected row; every other column is compared with a fixed value.
  EXPECT_EQ(stored[0].bookkeeping.localId.size(), 16u);
  EXPECT_EQ(stored[0], (SimulationSettingsRow{.bookkeeping = {.localId = stored[0].bookkeeping.localId,
                                                              .createdAt = "2025-03-01T08:15:30.125Z",
                                                              .updatedAt = "2025-03-01T08:15:30.125Z",
                                                              .syncState = "dirty",
                                                              .version = 1},
                                              .planId = "p1",
                                              .settingsJson = settings.toJson().dump()}));
  EXPECT_EQ(repository.getFor("p1")->runCount, 500);
}

TEST_F(SimulationSettingsRepositoryTest, LaterUpsertRewritesTheSameRowAndRaisesItsVersion) {
  waitForTask(repository.upsert({.planId = "p1"}));
  const SimulationSettingsRow first = rows("p1").at(0);
  // A later clock tells the two times apart: `updatedAt` must follow it, while `createdAt` stays
  // in March.
  now = DateTime::utc(2025, 4, 1);
  const SimulationSettings resampled{.planId = "p1", .mode = SimulationMode::resampled};
  waitForTask(repository.upsert(resampled));

  const std::vector<SimulationSettingsRow> stored = rows("p1");
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].bookkeeping.localId, first.bookkeeping.localId);
  EXPECT_EQ(stored[0].bookkeeping.createdAt, "2025-03-01T08:15:30.125Z");
  EXPECT_EQ(stored[0].bookkeeping.updatedAt, "2025-04-01T00:00:00.000Z");
  EXPECT_EQ(stored[0].settingsJson, resampled.toJson().dump());
  EXPECT_EQ(stored[0].bookkeeping.version, 2);
}

TEST_F(SimulationSettingsRepositoryTest, ReadsSkipASoftDeletedRowAndUpsertRevivesIt) {
  // Starting at version 3 shows that a revival counts on from the stored version, to 4, and does
  // not begin again at 1.
  storeRawRow("s1", "p1", R"({"planId":"p1","runCount":100})", "2024-06-01T00:00:00.000Z", 3);
  EXPECT_EQ(repository.getFor("p1"), std::nullopt);
  EXPECT_TRUE(repository.loadAll().empty());

  waitForTask(repository.upsert({.planId = "p1", .runCount = 800}));
  const SimulationSettingsRow revived = rows("p1").at(0);
  EXPECT_EQ(revived.bookkeeping.localId, "s1");
  EXPECT_EQ(revived.bookkeeping.deletedAt, std::nullopt);
  EXPECT_EQ(revived.bookkeeping.syncState, "dirty");
  EXPECT_EQ(revived.bookkeeping.version, 4);
  EXPECT_EQ(revived.bookkeeping.createdAt, "2024-01-01T00:00:00.000Z");
  EXPECT_EQ(repository.getFor("p1")->runCount, 800);
}

TEST_F(SimulationSettingsRepositoryTest, EmptyTableHasNoSettings) {
  EXPECT_EQ(repository.getFor("p1"), std::nullopt);
  EXPECT_TRUE(repository.loadAll().empty());
}

// Three plans have a row, but the one of `p3` is soft-deleted, which leaves two documents to load.
TEST_F(SimulationSettingsRepositoryTest, LoadAllKeysTheActiveDocumentsByPlan) {
  addPlan("p2");
  addPlan("p3");
  waitForTask(repository.upsert({.planId = "p2", .runCount = 200}));
  waitForTask(repository.upsert({.planId = "p1", .runCount = 100}));
  storeRawRow("s3", "p3", R"({"planId":"p3"})", "2024-06-01T00:00:00.000Z");

  const auto all = repository.loadAll();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all.at("p2").runCount, 200);
  EXPECT_EQ(all.at("p1").runCount, 100);
}

TEST_F(SimulationSettingsRepositoryTest, UpsertForAPlanWithoutARowFailsAndWritesNothing) {
  // The task is awaited inside the macro because the foreign key error comes out of the awaited
  // write.
  EXPECT_THROW(waitForTask(repository.upsert({.planId = "ghost"})), sql::SqliteError);
  EXPECT_EQ(rowCount(), 0);
}

TEST_F(SimulationSettingsRepositoryTest, UpsertInAFailingUnitLeavesNothingBehind) {
  // The save itself succeeds; the exception thrown after it must undo the whole unit, the new row
  // included.
  EXPECT_THROW(waitForTask(db.writeUserData([&](UserDataWriteContext& unit) -> int {
                 repository.upsert(unit, {.planId = "p1"});
                 throw std::runtime_error("later step failed");
               })),
               std::runtime_error);
  EXPECT_EQ(rowCount(), 0);
}

// One of the two rows is soft-deleted, so a read would still find a single active document. The
// save counts both and refuses.
TEST_F(SimulationSettingsRepositoryTest, UpsertRefusesAPlanThatAlreadyHasTwoRows) {
  storeRawRow("s1", "p1", R"({"planId":"p1"})");
  storeRawRow("s2", "p1", R"({"planId":"p1"})", "2024-06-01T00:00:00.000Z");
  EXPECT_THROW(waitForTask(repository.upsert({.planId = "p1"})), engine::StateError);
  // Both rows still at version 1 show that the save threw before it rewrote either of them.
  for (const SimulationSettingsRow& row : rows("p1")) EXPECT_EQ(row.bookkeeping.version, 1) << row.bookkeeping.localId;
}

TEST_F(SimulationSettingsRepositoryTest, StoredTextThatIsNotAnObjectFailsTheRead) {
  // `not json` fails in the parser, while `[]` and `42` parse and fail the check for an object.
  for (const char* text : {"[]", "not json", "42"}) {
    SCOPED_TRACE(text);
    // A new database for each text keeps the bad row the only one, so `loadAll` can fail on
    // nothing else.
    TavorinDatabase other = TavorinDatabase::inMemory();
    sql::insert(other.connection(),
                PlanRowsCompanion::insert("p1", "Plan", "{}", "2024-01-01T00:00:00.000Z", "2024-01-01T00:00:00.000Z", 1)
                    .values());
    sql::insert(other.connection(), SimulationSettingsRowsCompanion::insert(
                                        "s1", "p1", text, "2024-01-01T00:00:00.000Z", "2024-01-01T00:00:00.000Z")
                                        .values());
    const SimulationSettingsRepository reader(&other);
    EXPECT_THROW(reader.getFor("p1"), engine::FormatError);
    EXPECT_THROW(reader.loadAll(), engine::FormatError);
  }
}

TEST_F(SimulationSettingsRepositoryTest, ATolerantReadLeavesTheStoredTextAlone) {
  const std::string stored = R"({"planId":"p1","mode":"sideways","runCount":300})";
  storeRawRow("s1", "p1", stored);
  // `sideways` is no known mode, so it reads as `random`. Writing that back would lose the stored
  // name, hence the checks below that neither the text nor the version has moved.
  const SimulationSettings read = *repository.getFor("p1");
  EXPECT_EQ(read.mode, SimulationMode::random);
  EXPECT_EQ(read.runCount, 300);
  EXPECT_EQ(rows("p1").at(0).settingsJson, stored);
  EXPECT_EQ(rows("p1").at(0).bookkeeping.version, 1);
}

TEST(SimulationSettingsRepositoryConstructionTest, ADatabaseIsRequired) {
  try {
    // The null has to be refused while the repository is being built, before its database
    // reference could be bound to nothing.
    SimulationSettingsRepository repository(nullptr);
    FAIL() << "built without a database";
  } catch (const engine::ArgumentError& error) {
    EXPECT_EQ(error.name(), "database");
    EXPECT_STREQ(error.what(), "Must not be null");
  }
}

}  // namespace
}  // namespace kestrova::app
