/*
 * Runs the mirror from session to file end to end: what an open loads, what a write unit copies,
 * what stays pending after a failure and when it is written later. `SessionPersistenceTest` uses a
 * plain file and can make the copy fail in two places, on opening and inside the disk transaction.
 * `EncryptedSessionTest` uses the standard wiring with a key store and an encrypted file. The
 * checks compare the rows in memory with those a second connection or a later session finds in the
 * file, and look at the session's outcome and unsaved flag.
 */
#include "app/store/session_persistence.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QObject>
#include <QTimer>

#include "app/store/database_cipher.h"
#include "app/store/domain_database_bootstrap.h"
#include "app/store/fake_database_key_store.h"
#include "app/store/sql/sql_errors.h"
#include "app/store/sql/sql_test_support.h"
#include "app/store/store_errors.h"
#include "app/store/store_file_test_support.h"
#include "app/store/write_unit_test_support.h"

namespace kestrova::app {
namespace {

using testing::waitForTask;

using namespace std::chrono_literals;
using sql::testing::countRows;
using sql::testing::firstText;
using testing::ScratchFolder;

// A household with today's state: one entity, one snapshot holding one item of it, the current
// state pointing at that snapshot, and the household settings.
const std::vector<std::string> householdRows = {
    "INSERT INTO financial_settings VALUES ('financial_settings', NULL, '{\"userContext\":{\"state\":\"OR\"}}', "
    "'t0', 't0', NULL, 'dirty', 1, NULL)",
    "INSERT INTO financial_entities VALUES ('e1', NULL, 'account', 'Savings', 'cash', NULL, '{}', 't0', 't0', NULL, "
    "'dirty', 1, NULL)",
    "INSERT INTO financial_snapshots VALUES ('s1', NULL, '2026-12-01', 'manual', NULL, 5.0, 0.0, 0.0, 5.0, 0.0, 5.0, "
    "'t0', 't0', NULL, 'dirty', 1, NULL)",
    "INSERT INTO financial_snapshot_items VALUES ('i1', NULL, 's1', 'e1', 'account', 'Savings', 'cash', 5.0, '{}', "
    "'t0', 't0', NULL, 'dirty', 1, NULL)",
    "INSERT INTO current_financial_state VALUES ('current', 's1', '2026-12-01', 't0', 't0')",
};

// Both arguments go into the SQL as they are, so they must not contain a single quote.
std::string insertPlan(const std::string& id, const std::string& name = "Plan") {
  return "INSERT INTO plans VALUES ('" + id + "', NULL, '" + name +
         "', '{}', NULL, NULL, 't0', 't0', NULL, 'dirty', 1, "
         "NULL)";
}

int64_t count(sql::Connection& connection, const std::string& table) {
  return countRows(connection, "SELECT count(*) FROM " + table);
}

// A session over a plain disk file, whose copy can be made to fail: opening it fails while
// `refuseOpen` is set, and its transaction fails while the file carries the trigger that
// refuses plans.
class SessionPersistenceTest : public ::testing::Test {
 protected:
  ScratchFolder scratch;
  std::filesystem::path diskPath = scratch.path("disk.sqlite");
  StoredRows stored;
  // Atomic, as is `refuseOpen`: the disk thread uses them in the opening callback while the test
  // runs on its own thread.
  std::atomic<int> opens = 0;
  std::atomic<bool> refuseOpen = false;
  TavorinDatabase session = TavorinDatabase::inMemory();
  // Declared after `session`, so it is destroyed first and can still take its hooks out of the
  // database.
  std::unique_ptr<SessionPersistence> persistence;

  void SetUp() override {
    // `stored` is read when the session opens, not here, so a test can fill it up to its first use
    // of the session.
    persistence = std::make_unique<SessionPersistence>(
        session, [this] { return stored; },
        [this] {
          // Counted before the refusal, so `opens` includes the attempts that failed.
          ++opens;
          if (refuseOpen) throw DatabaseKeyStoreError("The keyring refused the write");
          return std::make_unique<TavorinDatabase>(diskPath.string());
        });
  }

  // The disk file as a second connection sees it.
  sql::Connection disk() {
    // A connection of its own sees only what has been committed to the file, not what the session
    // holds in memory.
    TavorinDatabase(diskPath.string()).open();
    return sql::Connection(diskPath.string());
  }

  // Runs the statements as one write unit, so they share one commit and one copy. A failed copy is
  // thrown, unlike in `writeReportingDiskFailure`, which returns it beside the value.
  void write(const std::vector<std::string>& statements) {
    waitForTask(session.writeUserData([&](UserDataWriteContext&) {
      for (const std::string& statement : statements) session.connection().exec(statement);
      return 0;
    }));
  }

  UserDataWrite<int> writeReportingDiskFailure(const std::vector<std::string>& statements) {
    return waitForTask(session.writeUserDataReportingDiskFailure([&](UserDataWriteContext&) {
      for (const std::string& statement : statements) session.connection().exec(statement);
      return 0;
    }));
  }

  // The trigger sits in the file alone, so the same insert succeeds in memory and aborts the copy.
  // It lasts until it is dropped, also across a reopening of the file.
  void refusePlansOnDisk(bool refuse) {
    sql::Connection file = disk();
    file.exec(refuse ? "CREATE TRIGGER refuse_plans BEFORE INSERT ON plans BEGIN SELECT RAISE(ABORT, 'disk full'); END"
                     : "DROP TRIGGER refuse_plans");
  }
};

TEST_F(SessionPersistenceTest, StartUpLoadsTheStoredRowsRecordsNoneAndTracksEveryTable) {
  TavorinDatabase source = TavorinDatabase::inMemory();
  for (const std::string& statement : householdRows) source.connection().exec(statement);
  source.connection().exec(insertPlan("p1"));
  // Turns a second in-memory database into the row images that a stored file would have given, so
  // the test need not build them by hand.
  for (const sql::TableDefinition* table : TavorinDatabase::allSchemaEntities()) {
    sql::Statement select = source.connection().prepare("SELECT * FROM " + sql::quoted(table->name));
    while (select.step()) stored[table->name].push_back(sql::readRowImage(select));
  }
  stored.erase("current_financial_state");  // a file that lacks a table loads the others

  EXPECT_EQ(session.lastPersistenceOutcome(), PersistenceOutcome::sessionOnly);
  session.open();
  EXPECT_EQ(count(session.connection(), "plans"), 1);
  EXPECT_EQ(count(session.connection(), "financial_snapshot_items"), 1);
  EXPECT_EQ(count(session.connection(), "current_financial_state"), 0);
  // The load itself must leave no notes, or the first copy would write the whole file back.
  EXPECT_EQ(count(session.connection(), "session_changes"), 0);
  // The backslash makes the underscore literal, as LIKE otherwise takes it for any one character.
  // Thirty triggers are three operations on each of ten tables.
  EXPECT_EQ(countRows(session.connection(),
                      "SELECT count(*) FROM sqlite_temp_master WHERE type = 'trigger' AND name LIKE 'session\\_%' "
                      "ESCAPE '\\'"),
            30);
  // SQLite keeps the statement without the word TEMP, so the expected text lacks it. A delete
  // trigger must take the key from OLD.
  EXPECT_EQ(firstText(session.connection(), "SELECT sql FROM sqlite_temp_master WHERE name = 'session_plans_DELETE'"),
            "CREATE TRIGGER session_plans_DELETE AFTER DELETE ON \"plans\" BEGIN INSERT INTO "
            "session_changes(table_name, row_id) VALUES ('plans', OLD.\"local_id\"); END");

  // A unit that changes nothing opens no disk and has nothing unsaved.
  write({"UPDATE plans SET name = 'x' WHERE local_id = 'missing'"});
  // The update matches no row, so no trigger fires and the copy ends before it would open the
  // disk.
  EXPECT_EQ(opens, 0);
  EXPECT_EQ(session.lastPersistenceOutcome(), PersistenceOutcome::persisted);
  EXPECT_FALSE(session.hasUnsavedSessionChanges());
}

// The first unit fills the file and clears its notes. Rows that reach the file in the second unit
// without being changed can then only have been carried along.
TEST_F(SessionPersistenceTest, ACopiedRowCarriesAlongTheRowsItNeedsAndDeletionsFollow) {
  write(householdRows);
  sql::Connection file = disk();
  EXPECT_EQ(count(file, "financial_snapshot_items"), 1);

  // Only the plan changed, yet the household settings and today's state travel with it.
  {
    // Empties the file behind the session's back, which still holds these rows and counts none of
    // them as pending. The rows that refer to others are deleted before the ones they refer to.
    sql::Connection reset = disk();
    for (const char* table : {"current_financial_state", "financial_snapshot_items", "financial_snapshots",
                              "financial_entities", "financial_settings"}) {
      reset.exec(std::string("DELETE FROM ") + table);
    }
  }
  write({insertPlan("p1")});
  for (const char* table : {"plans", "financial_settings", "current_financial_state", "financial_snapshots",
                            "financial_snapshot_items", "financial_entities"}) {
    SCOPED_TRACE(table);
    EXPECT_EQ(count(file, table), 1);
  }

  // A deleted row goes from the file; one inserted and deleted within a unit never reaches it.
  write({"DELETE FROM plans WHERE local_id = 'p1'", insertPlan("p2"), "DELETE FROM plans WHERE local_id = 'p2'"});
  EXPECT_EQ(count(file, "plans"), 0);
  EXPECT_EQ(session.lastPersistenceOutcome(), PersistenceOutcome::persisted);
  EXPECT_FALSE(session.hasUnsavedSessionChanges());
  EXPECT_EQ(count(session.connection(), "session_changes"), 0);
}

// No column of ours holds a blob, but a file of another version may: it goes back as a blob.
TEST_F(SessionPersistenceTest, ABlobOfAnotherVersionsFileIsCopiedBackAsTheSameBytes) {
  // The literal is split after \xff because A is a hexadecimal digit and would otherwise join the
  // escape. The length 3 is given because the text starts with a zero byte, at which a plain C
  // string would end.
  stored["sync_metadata"] = {{{"key", std::string("k")},
                              {"value", sql::SqlBlob{std::string("\0\xff"
                                                                 "A",
                                                                 3)}},
                              {"updated_at", std::string("t0")}}};
  // Only `updated_at` changes, yet the row is copied whole, so the blob has to pass through memory
  // and back unchanged.
  write({"UPDATE sync_metadata SET updated_at = 't1' WHERE key = 'k'"});
  sql::Connection file = disk();
  EXPECT_EQ(firstText(file, "SELECT typeof(value) FROM sync_metadata"), "blob");
  EXPECT_EQ(firstText(file, "SELECT hex(value) FROM sync_metadata"), "00FF41");
  EXPECT_EQ(firstText(file, "SELECT updated_at FROM sync_metadata"), "t1");
}

TEST_F(SessionPersistenceTest, FailedCopyKeepsTheChangePendingUntilPersistCurrentSession) {
  write(householdRows);
  // The household is already in the file, so from here on only the plans can fail.
  refusePlansOnDisk(true);
  int callbacks = 0;
  const UserDataWrite<int> failed =
      waitForTask(session.writeUserDataReportingDiskFailure([&](UserDataWriteContext& unit) {
        session.connection().exec(insertPlan("p1"));
        unit.afterUserDataWrite([&] { ++callbacks; });
        return 7;
      }));
  ASSERT_TRUE(failed.error);
  // The unit counts as done once memory has committed: its value is returned and its callback
  // runs, although the copy failed.
  EXPECT_EQ(failed.value, 7);
  EXPECT_EQ(callbacks, 1);
  EXPECT_EQ(session.lastPersistenceOutcome(), PersistenceOutcome::sessionOnly);
  EXPECT_TRUE(session.hasUnsavedSessionChanges());
  EXPECT_EQ(count(session.connection(), "plans"), 1);
  // Throws because of the disk, but p2 is committed in memory and pending like p1; both arrive
  // below.
  EXPECT_THROW(write({insertPlan("p2")}), sql::SqliteError);

  // The next unit copies its own change only; the plans stay pending.
  refusePlansOnDisk(false);
  // The five household rows took the numbers 1 to 5, the plans 6 and 7, and this preference gets
  // 8. The unit copies what lies above 7, so the notes of the plans stay.
  write({"INSERT INTO local_preferences VALUES ('theme', '\"dark\"', 't1')"});
  sql::Connection file = disk();
  EXPECT_EQ(count(file, "local_preferences"), 1);
  EXPECT_EQ(count(file, "plans"), 0);
  // The outcome tells of the last copy, while the unsaved flag looks at every pending row, here
  // the two plans.
  EXPECT_EQ(session.lastPersistenceOutcome(), PersistenceOutcome::persisted);
  EXPECT_TRUE(session.hasUnsavedSessionChanges());

  EXPECT_EQ(waitForTask(session.persistCurrentSession()), PersistenceOutcome::persisted);
  EXPECT_EQ(count(file, "plans"), 2);
  EXPECT_FALSE(session.hasUnsavedSessionChanges());
}

// Without a keyring nothing reaches the file; the window's bounds alone are no unsaved work, so
// quitting does not ask about them, but the user's changes still do.
TEST_F(SessionPersistenceTest, TheWindowBoundsAloneAreNoUnsavedWork) {
  refuseOpen = true;
  const char* saveBounds = "INSERT OR REPLACE INTO local_preferences VALUES ('window_state', '{}', 't1')";
  EXPECT_TRUE(writeReportingDiskFailure({saveBounds}).error);
  // Saved twice, so that a bounds row replaced while its first copy is still pending does not
  // count as work either.
  EXPECT_TRUE(writeReportingDiskFailure({saveBounds}).error);
  EXPECT_FALSE(session.hasUnsavedSessionChanges());

  EXPECT_TRUE(
      writeReportingDiskFailure({"INSERT INTO local_preferences VALUES ('appearance_settings', '{}', 't1')"}).error);
  EXPECT_TRUE(session.hasUnsavedSessionChanges());
  // Bounds saved after a real change must not hide that change, so the flag has to stay set.
  EXPECT_TRUE(writeReportingDiskFailure({saveBounds}).error);
  EXPECT_TRUE(session.hasUnsavedSessionChanges());

  refuseOpen = false;
  // The one call writes all that is pending, the bounds as well as the user's settings.
  EXPECT_EQ(waitForTask(session.persistCurrentSession()), PersistenceOutcome::persisted);
  EXPECT_FALSE(session.hasUnsavedSessionChanges());
}

TEST_F(SessionPersistenceTest, DiskThatCannotOpenIsTriedAgainByTheNextCopy) {
  refuseOpen = true;
  const UserDataWrite<int> failed = writeReportingDiskFailure({insertPlan("p1")});
  ASSERT_TRUE(failed.error);
  // The error thrown on the disk thread arrives with its own type, so a caller can tell a key
  // store failure from an SQLite one.
  EXPECT_THROW(std::rethrow_exception(failed.error), DatabaseKeyStoreError);
  EXPECT_TRUE(session.hasUnsavedSessionChanges());

  refuseOpen = false;
  EXPECT_EQ(waitForTask(session.persistCurrentSession()), PersistenceOutcome::persisted);
  // One refused attempt and one that succeeded: a failed open is neither kept nor repeated within
  // the same copy.
  EXPECT_EQ(opens, 2);
  sql::Connection file = disk();
  EXPECT_EQ(count(file, "plans"), 1);
  EXPECT_FALSE(session.hasUnsavedSessionChanges());
}

// Separates two reasons for a plan to reach the file. A pending plan that the file already holds
// goes along with a changed household, so that the two agree there; a plan the file has never seen
// waits for a copy of its own.
TEST_F(SessionPersistenceTest, ChangedHouseholdCarriesThePendingPlansTheFileAlreadyHas) {
  write(householdRows);
  write({insertPlan("p1")});
  // p1 changes and p2 is made while the file refuses plans: both stay pending.
  refusePlansOnDisk(true);
  // The update fails on disk although the trigger watches inserts, because the copy writes a row
  // as an insertion.
  EXPECT_FALSE(writeReportingDiskFailure({"UPDATE plans SET name = 'Renamed' WHERE local_id = 'p1'"}).error == nullptr);
  EXPECT_FALSE(writeReportingDiskFailure({insertPlan("p2")}).error == nullptr);
  refusePlansOnDisk(false);

  // A new household: the plan the file has is copied with it, the new one is not.
  write({"UPDATE financial_settings SET settings_json = '{\"userContext\":{\"state\":\"WA\"}}'"});
  sql::Connection file = disk();
  EXPECT_EQ(firstText(file, "SELECT name FROM plans WHERE local_id = 'p1'"), "Renamed");
  EXPECT_EQ(count(file, "plans"), 1);
  // p2 is still pending and keeps the flag set, although p1 has been written.
  EXPECT_TRUE(session.hasUnsavedSessionChanges());

  // Settings that change outside the household carry nothing along.
  refusePlansOnDisk(true);
  EXPECT_FALSE(writeReportingDiskFailure({"UPDATE plans SET name = 'Again' WHERE local_id = 'p1'"}).error == nullptr);
  refusePlansOnDisk(false);
  // The `userContext` part is the same as before and only `other` is new, so the pending name
  // "Again" stays behind and the file keeps "Renamed".
  write({"UPDATE financial_settings SET settings_json = '{\"userContext\":{\"state\":\"WA\"},\"other\":1}'"});
  EXPECT_EQ(firstText(file, "SELECT name FROM plans WHERE local_id = 'p1'"), "Renamed");
}

TEST_F(SessionPersistenceTest, FailedLoadFailsTheOpenAndEveryLaterStatement) {
  // The old persistence has to go before the new one is made. A plain assignment would build the
  // new one first, and the old destructor would then clear the hooks the new one had just
  // installed.
  persistence.reset();
  persistence = std::make_unique<SessionPersistence>(
      session, []() -> StoredRows { throw DomainDatabaseLocked(); },
      [] { return std::make_unique<TavorinDatabase>(TavorinDatabase::inMemory()); });
  // The first unit is what opens the session, so the load error comes out of the write.
  EXPECT_THROW(write({insertPlan("p1")}), DomainDatabaseLocked);
  // The failed open is remembered: a later use gets the same error instead of an empty session
  // that could pass for the user's data.
  EXPECT_THROW(session.connection(), DomainDatabaseLocked);
}

TEST_F(SessionPersistenceTest, CloseEndsTheSession) {
  write({insertPlan("p1")});
  persistence->close();
  EXPECT_THROW(session.connection(), engine::StateError);
  // Opened directly, without the session, to show that the plan was in the file before the close.
  EXPECT_EQ(count(*std::make_unique<sql::Connection>(diskPath.string()), "plans"), 1);
}

// The real encrypted file, its key in a key store, through the standard wiring.
class EncryptedSessionTest : public ::testing::Test {
 protected:
  ScratchFolder scratch;
  std::filesystem::path database = scratch.path("tavorin_domain.sqlite");
  // Shared by the sessions of one test, so a second session finds the key that the first one made.
  std::shared_ptr<DatabaseKeyStore> store = std::make_shared<testing::InMemoryDatabaseKeyStore>();
  // Collects the new paths of files that were moved aside; empty means that no file was given up.
  std::vector<std::filesystem::path> unreadable;

  // The order matters: members are destroyed from last to first, and the persistence uses the
  // other two. They are held by pointer, so their addresses stay the same when a `Session` is
  // returned.
  struct Session {
    std::unique_ptr<DomainDatabaseBootstrap> bootstrap;
    std::unique_ptr<TavorinDatabase> database;
    std::unique_ptr<SessionPersistence> persistence;
  };

  // The default timeout lies well above the two-second delay used below. The clock is fixed, so
  // the name of a file that is moved aside can be predicted.
  Session start(std::chrono::milliseconds timeout = 20s) {
    Session session;
    session.bootstrap = std::make_unique<DomainDatabaseBootstrap>(DomainDatabaseBootstrap::Settings{
        .keyStoreTimeout = timeout,
        .keyStore = store,
        .databasePath = [this] { return database; },
        .currentTime = [] { return engine::DateTime::utc(2026, 12, 17, 9, 5, 1, 20); },
        .onUnreadable = [this](const std::filesystem::path& target) { unreadable.push_back(target); },
    });
    session.database = std::make_unique<TavorinDatabase>(TavorinDatabase::inMemory());
    session.persistence = SessionPersistence::defaults(*session.bootstrap, *session.database);
    return session;
  }
};

// The event loop keeps turning while the first unit of a session waits for a slow key store: to
// make the key of a new file, and to read the key of the stored file as the session opens.
TEST_F(EncryptedSessionTest, ASlowKeyStoreNeverHoldsUpTheEventLoop) {
  // Kept under its own type as well, since `readDelay` is not reached through the base pointer in
  // `store`.
  auto slowStore = std::make_shared<testing::InMemoryDatabaseKeyStore>();
  store = slowStore;
  // The first round starts without a file and the second finds the one the first has written, so
  // the slow read falls in the copy once and in the open once.
  for (const std::string plan : {"p1", "p2"}) {
    SCOPED_TRACE(plan == "p1" ? "a new file gets a key" : "the stored file's key is read");
    slowStore->readDelay = 2s;
    Session session = start();
    // The timer fires only while the event loop turns, so the count shows whether the wait left
    // the loop free.
    int ticks = 0;
    QTimer timer;
    timer.setInterval(50ms);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();
    const UserDataWrite<int> write =
        waitForTask(session.database->writeUserDataReportingDiskFailure([&](UserDataWriteContext&) {
          session.database->connection().exec(insertPlan(plan));
          return 0;
        }));
    timer.stop();
    EXPECT_EQ(write.error, nullptr);
    EXPECT_EQ(session.database->lastPersistenceOutcome(), PersistenceOutcome::persisted);
    // Two seconds hold forty ticks of 50 ms; a blocked loop would show none.
    EXPECT_GE(ticks, 20);
    // Ends this session's hold on the file before the next round opens it.
    session.persistence->close();
  }
  // `connection()` opens the session without a coroutine and would sit through the delay.
  slowStore->readDelay = 0ms;
  EXPECT_EQ(count(start().database->connection(), "plans"), 2);
}

TEST_F(EncryptedSessionTest, APlanWrittenInAUnitSurvivesReopeningTheEncryptedFile) {
  {
    Session first = start();
    waitForTask(first.database->writeUserData([&](UserDataWriteContext&) {
      first.database->connection().exec(insertPlan("p1", "Retire at 60"));
      return 0;
    }));
    first.persistence->close();
  }
  // A plain SQLite file starts with a fixed header of 16 bytes; an encrypted one must not show it.
  EXPECT_NE(ScratchFolder::read(database).substr(0, 16), testing::plainSqliteHeader);

  Session second = start();
  // Nothing was written in the second session, so the plan can only have come from the file.
  EXPECT_EQ(firstText(second.database->connection(), "SELECT name FROM plans"), "Retire at 60");
  EXPECT_TRUE(unreadable.empty());
}

// Two kinds of file cannot be read: one that was never encrypted and one whose key is not the
// stored one. Both must be kept under another name and not overwritten.
TEST_F(EncryptedSessionTest, UnreadableFileIsMovedAsideAndTheSessionStartsEmpty) {
  for (const bool plaintext : {true, false}) {
    SCOPED_TRACE(plaintext ? "plaintext" : "wrong key");
    unreadable.clear();
    if (plaintext) {
      TavorinDatabase plain(database.string());
      plain.connection().exec(insertPlan("p1"));
    } else {
      // Encrypted with a newly generated key that is not put into the store.
      TavorinDatabase foreign(database.string(), generateDatabaseKey());
      foreign.connection().exec(insertPlan("p1"));
    }
    // A marker in the companion file shows that it moves together with the database.
    ScratchFolder::write(database.string() + "-wal", "wal");

    Session session = start();
    EXPECT_EQ(count(session.database->connection(), "plans"), 0);
    // The name carries the fixed time 2026-12-17 09:05:01.020, with hyphens in place of the colons
    // and the point.
    const auto movedAside = scratch.path("tavorin_domain.unreadable-2026-12-17T09-05-01-020Z.sqlite");
    EXPECT_EQ(unreadable, std::vector{movedAside});
    EXPECT_EQ(ScratchFolder::read(movedAside.string() + "-wal"), "wal");

    // The next write makes a new encrypted file the session reads back.
    waitForTask(session.database->writeUserData([&](UserDataWriteContext&) {
      session.database->connection().exec(insertPlan("p2"));
      return 0;
    }));
    session.persistence->close();
    // Only p2 is there: the file set aside with p1 is not read again.
    EXPECT_EQ(count(start().database->connection(), "plans"), 1);
    // Clears the folder for the second round, which would otherwise meet the first round's
    // database and its file of the same name set aside.
    for (const auto& file : std::filesystem::directory_iterator(scratch.path(""))) std::filesystem::remove(file);
  }
}

TEST_F(EncryptedSessionTest, SilentKeyStoreFailsTheOpenAsLockedWithAPendingRead) {
  ScratchFolder::write(database, std::string(64, 'x'));  // not plain SQLite, so its key must be read
  auto silent = std::make_shared<testing::SilentDatabaseKeyStore>();
  store = silent;
  // Fifty milliseconds are enough, since this store does not answer by itself.
  Session session = start(50ms);
  try {
    session.database->open();
    FAIL() << "the session opened without an answer from the key store";
  } catch (const DomainDatabaseLocked& error) {
    // The error hands over the read that is still running, so a caller can go on waiting for it.
    ASSERT_TRUE(error.pending().has_value());
  }
  // A key that does not arrive says nothing about the file, so the file must stay where it is.
  EXPECT_TRUE(unreadable.empty());
  // Releases the read that is still waiting, so that it does not outlast the test.
  silent->answer();
}

}  // namespace
}  // namespace kestrova::app
