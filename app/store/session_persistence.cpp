/*
 * Hooks into the session database so that each write unit is also copied to the disk file. An open
 * loads the stored rows, then adds triggers that note the table and key of each changed row in
 * `session_changes`. A unit commits in memory first; `persist` then gathers its rows on the
 * calling thread, writes them through `disk_` and deletes their notes only after the disk
 * transaction has committed. What fails therefore stays noted for a later copy.
 */
#include "app/store/session_persistence.h"

#include <array>
#include <utility>

#include <qcoro/qcorofuture.h>

#include "app/store/domain_database_bootstrap.h"
#include "app/store/financial_history_tables.h"
#include "app/store/plan_tables.h"
#include "app/store/preference_tables.h"
#include "app/store/session_table_order.h"
#include "app/store/sql/table_writes.h"
#include "app/store/sql/transaction.h"
#include "engine/base/errors.h"

namespace kestrova::app {

namespace {

// AUTOINCREMENT keeps a cleared number from being given out again, so a change made while a copy
// runs lies above that copy's `upTo`.
constexpr const char* changeTableStatement =
    "CREATE TEMP TABLE session_changes (sequence INTEGER PRIMARY KEY AUTOINCREMENT, table_name TEXT NOT NULL, "
    "row_id TEXT NOT NULL)";

constexpr std::array<const char*, 3> trackedOperations = {"INSERT", "UPDATE", "DELETE"};

// A deleted row exists only as OLD and an inserted one only as NEW; an update notes the key the
// row has afterwards.
std::string triggerStatement(const sql::TableDefinition& table, const std::string& operation) {
  const std::string row = operation == "DELETE" ? "OLD" : "NEW";
  return "CREATE TEMP TRIGGER session_" + table.name + "_" + operation + " AFTER " + operation + " ON " +
         sql::quoted(table.name) + " BEGIN INSERT INTO session_changes(table_name, row_id) VALUES ('" + table.name +
         "', " + row + "." + sql::quoted(table.primaryKey) + "); END";
}

}  // namespace

SessionPersistence::SessionPersistence(TavorinDatabase& database, LoadRows loadRows, OpenDisk openDisk)
    : database_(database), loadRows_(std::move(loadRows)), openDisk_(std::move(openDisk)) {
  database_.setPrepareOpenHook([this] { return prepareOpen(); });
  database_.setBeforeOpenHook([this](TavorinDatabase&) { initialize(); });
  database_.setUserDataWriteHook(
      [this](UserDataWriteContext& unit, std::function<void()> action) { return write(unit, std::move(action)); });
  database_.setPersistSessionHook([this] { return persistCurrentSession(); });
  database_.setLastPersistenceOutcome(PersistenceOutcome::sessionOnly);
}

SessionPersistence::~SessionPersistence() {
  // The database may outlive this object: it must not call into it any more.
  database_.setPrepareOpenHook({});
  database_.setBeforeOpenHook({});
  database_.setUserDataWriteHook({});
  database_.setPersistSessionHook({});
  // Goes through the worker because `diskDatabase_` belongs to its thread, and so waits behind
  // copies already queued.
  disk_.run([this] { diskDatabase_.reset(); }).waitForFinished();
}

std::unique_ptr<SessionPersistence> SessionPersistence::defaults(DomainDatabaseBootstrap& bootstrap,
                                                                 TavorinDatabase& database) {
  auto loadRows = [&bootstrap]() -> StoredRows {
    // Blocks until the key is there or has failed, which is why `prepareOpen` runs this on the
    // disk thread.
    const std::optional<std::string> key = bootstrap.existingKey().result();
    if (!key) return {};
    return loadLocalRows(*key, bootstrap.path());
  };
  auto openDisk = [&bootstrap] {
    return std::make_unique<TavorinDatabase>(bootstrap.path().string(), bootstrap.keyForWrite().result());
  };
  return std::make_unique<SessionPersistence>(database, std::move(loadRows), std::move(openDisk));
}

QCoro::Task<> SessionPersistence::prepareOpen() {
  // Started once and kept, so `initialize` gets the same rows or the same error without a second
  // read.
  if (!storedRows_) storedRows_ = disk_.run([load = loadRows_] { return load(); });
  QFuture<StoredRows> reading = *storedRows_;
  const std::weak_ptr<void> alive = alive_;
  try {
    co_await reading;
  } catch (...) {
    // The open that follows reads the same outcome and fails with it.
  }
  // The object may have gone during the wait, so no member may be used before this check has
  // passed.
  if (alive.expired()) throw engine::StateError("The database is closed");
}

void SessionPersistence::initialize() {
  // An open that did not go through `prepareOpen` loads here, on the calling thread. `result()`
  // throws the error of a failed read.
  const StoredRows stored = storedRows_ ? storedRows_->result() : loadRows_();
  sql::Connection& connection = database_.connection();
  // All or nothing: a load that fails leaves the session empty, not half filled.
  sql::Transaction load(connection);
  for (const sql::TableDefinition* table : sessionTableOrder()) {
    const auto rows = stored.find(table->name);
    if (rows == stored.end()) continue;
    std::optional<sql::RowUpsert> write;
    for (const sql::RowImage& image : rows->second) {
      // One prepared upsert serves successive rows until a row comes that it does not fit.
      if (!write || !write->fits(image)) write.emplace(connection, *table, image);
      write->run(image);
    }
  }
  load.commit();
  // Created after the load, so that loaded rows are not recorded as changes.
  connection.exec(changeTableStatement);
  for (const sql::TableDefinition* table : sessionTableOrder()) {
    for (const char* operation : trackedOperations) connection.exec(triggerStatement(*table, operation));
  }
}

// An action that throws ends the unit here: nothing is marked as committed and no copy starts.
// After the commit a disk failure no longer undoes the unit; it reaches the caller as the
// exception of `persist`, with the rows still in memory.
QCoro::Task<> SessionPersistence::write(UserDataWriteContext& unit, std::function<void()> action) {
  const int64_t before = sequence();
  {
    sql::Transaction transaction(session());
    action();
    transaction.commit();
  }
  unit.markUserDataCommitted();
  // Both are set before the copy, so they already describe the session correctly if it throws.
  database_.setLastPersistenceOutcome(PersistenceOutcome::sessionOnly);
  database_.setHasUnsavedSessionChanges(holdsUnsavedWork());
  // Named, not a temporary inside the co_await: GCC 12 destroys such temporaries twice.
  QCoro::Task<PersistenceOutcome> copying = persist(changes(before));
  co_await copying;
}

QCoro::Task<PersistenceOutcome> SessionPersistence::persistCurrentSession() {
  return persist(changes());
}

// With nothing pending the disk is not opened, and the outcome is persisted all the same.
QCoro::Task<PersistenceOutcome> SessionPersistence::persist(Changes pending) {
  // Only notes up to this number may be cleared. If p1 is noted as 5 and changes again as 6 during
  // the copy, `upTo` is 5: note 5 goes and note 6 waits for a later copy.
  const int64_t upTo = sequence();
  if (!pending.empty()) {
    auto rows = std::make_shared<SessionRows>(session(), changes());
    // This pass has no disk. It gathers in `rows` what the same call in `copyToDisk` will need on
    // the disk thread, where the session must not be used.
    copySessionRows(*rows, nullptr, pending);
    rows->stopRecording();
    const std::weak_ptr<void> alive = alive_;
    QFuture<CopiedRows> copying = disk_.run([this, rows, pending] { return copyToDisk(*rows, pending); });
    CopiedRows copied = co_await copying;
    if (alive.expired()) throw engine::StateError("The database is closed");
    // The notes of carried-along rows are cleared too, and those of `pending` even where the copy
    // does not report them.
    for (const auto& [table, keys] : pending) copied[table].insert(keys.begin(), keys.end());
    sql::Statement clear =
        session().prepare("DELETE FROM session_changes WHERE sequence <= ? AND table_name = ? AND row_id = ?");
    for (const auto& [table, keys] : copied) {
      for (const std::string& key : keys) {
        clear.bind(1, upTo);
        clear.bind(2, table);
        clear.bind(3, key);
        clear.run();
        clear.reset();
      }
    }
  }
  // Older rows may still be pending, so a persisted outcome and unsaved changes can hold together.
  database_.setHasUnsavedSessionChanges(holdsUnsavedWork());
  database_.setLastPersistenceOutcome(PersistenceOutcome::persisted);
  co_return PersistenceOutcome::persisted;
}

CopiedRows SessionPersistence::copyToDisk(SessionRows& rows, const Changes& pending) {
  if (!diskDatabase_) {
    std::unique_ptr<TavorinDatabase> opened = openDisk_();
    // Opened before it is kept, so a failed open leaves `diskDatabase_` null and the next copy
    // tries again.
    opened->open();
    diskDatabase_ = std::move(opened);
  }
  try {
    sql::Connection& disk = diskDatabase_->connection();
    sql::Transaction transaction(disk);
    // Rows arrive in table order, but a carried-along row may precede what it refers to.
    disk.exec("PRAGMA defer_foreign_keys = ON");
    CopiedRows copied = copySessionRows(rows, &disk, pending);
    transaction.commit();
    return copied;
  } catch (...) {
    // Opened again by the next copy; the rows stay pending.
    diskDatabase_.reset();
    throw;
  }
}

// Sequences start at 1, so the default 0 selects every note. A row changed several times is listed
// once.
SessionPersistence::Changes SessionPersistence::changes(int64_t after) {
  sql::Statement select = session().prepare(
      "SELECT DISTINCT table_name, row_id FROM session_changes WHERE sequence > " + std::to_string(after));
  Changes pending;
  while (select.step()) pending[*select.text(0)].push_back(*select.text(1));
  return pending;
}

bool SessionPersistence::holdsUnsavedWork() {
  sql::Statement select =
      session().prepare("SELECT 1 FROM session_changes WHERE NOT (table_name = ? AND row_id = ?) LIMIT 1");
  select.bind(1, localPreferencesTable().name);
  select.bind(2, std::string(windowStatePreferenceKey));
  return select.step();
}

// COALESCE gives 0 for an empty table, so there is a value to read even when nothing is noted.
int64_t SessionPersistence::sequence() {
  sql::Statement select = session().prepare("SELECT COALESCE(MAX(sequence), 0) AS value FROM session_changes");
  select.step();
  return *select.integer(0);
}

void SessionPersistence::close() {
  if (closed_) return;
  closed_ = true;
  disk_.run([this] { diskDatabase_.reset(); }).waitForFinished();
  database_.close();
}

}  // namespace kestrova::app
