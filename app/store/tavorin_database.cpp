/*
 * Owns one SQLite connection and opens it lazily: the first request for it creates or checks the
 * schema, runs the before-open hook and records the result for later requests. Session persistence
 * waits for its turn among the write units, and a write step runs its action under a flag that
 * bars starting a unit directly from inside it. Coroutines that use members after a wait hold a
 * weak token across it and fail with an error if the database has gone meanwhile.
 */
#include "app/store/tavorin_database.h"

#include <qcoro/qcorosignal.h>
#include <QDeadlineTimer>
#include <QFutureWatcher>

#include "app/store/database_cipher.h"
#include "app/store/financial_history_tables.h"
#include "app/store/owner_only_file.h"
#include "app/store/plan_tables.h"
#include "app/store/preference_tables.h"
#include "app/store/sql/transaction.h"
#include "app/store/store_errors.h"
#include "engine/base/errors.h"

namespace kestrova::app {

TavorinDatabase::TavorinDatabase(const std::string& path) : connection_(path) {
  // Sorts and temporary tables of user data never spill to a temporary file in clear.
  connection_.exec("PRAGMA temp_store = MEMORY");
}

// The path passes through `ownerOnlyFile` before SQLite opens it. The key comes next, because an
// encrypted database cannot be read until it is set.
TavorinDatabase::TavorinDatabase(const std::string& path, const std::string& key)
    : connection_(ownerOnlyFile(path).string()) {
  applyDatabaseKey(connection_, key);
}

TavorinDatabase TavorinDatabase::inMemory() {
  // The result is constructed directly in the caller's object, so this needs no copy or move.
  return TavorinDatabase(sql::Connection::inMemoryPath);
}

// New databases get their tables in this order. A table added here does not reach a file already
// stored at `schemaVersion`, since `migrate` creates tables only for version 0.
const std::vector<const sql::TableDefinition*>& TavorinDatabase::allSchemaEntities() {
  static const std::vector<const sql::TableDefinition*> tables = {
      &planRowsTable(),
      &financialEntitiesTable(),
      &financialSnapshotsTable(),
      &financialSnapshotItemsTable(),
      &currentFinancialStatesTable(),
      &financialSettingsTable(),
      &simulationSettingsRowsTable(),
      &localPreferencesTable(),
      &syncMetadataTable(),
      &schemaMetadataTable(),
  };
  return tables;
}

// The two unique indexes cover only rows whose `deleted_at` is null. Several deleted snapshots may
// share a day with one active snapshot, but a second active one for that day is refused; the same
// holds for an entity within a snapshot.
const std::vector<std::string>& TavorinDatabase::indexStatements() {
  static const std::vector<std::string> statements = {
      "CREATE INDEX IF NOT EXISTS idx_plans_updated_at ON plans (updated_at)",
      "CREATE INDEX IF NOT EXISTS idx_plans_deleted_at ON plans (deleted_at)",
      "CREATE INDEX IF NOT EXISTS idx_financial_entities_kind ON financial_entities (entity_kind)",
      "CREATE INDEX IF NOT EXISTS idx_financial_entities_updated_at ON financial_entities (updated_at)",
      "CREATE INDEX IF NOT EXISTS idx_financial_entities_deleted_at ON financial_entities (deleted_at)",
      "CREATE UNIQUE INDEX IF NOT EXISTS uniq_financial_snapshots_active_day ON financial_snapshots (snapshot_day) "
      "WHERE deleted_at IS NULL",
      "CREATE INDEX IF NOT EXISTS idx_financial_snapshots_day ON financial_snapshots (snapshot_day)",
      "CREATE INDEX IF NOT EXISTS idx_financial_snapshots_updated_at ON financial_snapshots (updated_at)",
      "CREATE INDEX IF NOT EXISTS idx_financial_snapshots_deleted_at ON financial_snapshots (deleted_at)",
      "CREATE UNIQUE INDEX IF NOT EXISTS uniq_snapshot_item_active_entity ON financial_snapshot_items "
      "(snapshot_id, entity_id) WHERE deleted_at IS NULL",
      "CREATE INDEX IF NOT EXISTS idx_snapshot_items_snapshot ON financial_snapshot_items (snapshot_id)",
      "CREATE INDEX IF NOT EXISTS idx_snapshot_items_entity ON financial_snapshot_items (entity_id)",
      "CREATE INDEX IF NOT EXISTS idx_snapshot_items_kind ON financial_snapshot_items (entity_kind)",
      "CREATE INDEX IF NOT EXISTS idx_snapshot_items_entity_snapshot ON financial_snapshot_items "
      "(entity_id, snapshot_id)",
      "CREATE INDEX IF NOT EXISTS idx_simulation_settings_plan ON simulation_settings (plan_id)",
  };
  return statements;
}

// Opens on the first call. A failed opening is final for this object: later calls rethrow the
// stored error and do not try again, until `close` changes the state.
sql::Connection& TavorinDatabase::connection() {
  switch (openState_) {
    case OpenState::open:
    case OpenState::opening:  // the before-open hook fills the database through it
      return connection_;
    case OpenState::failed: std::rethrow_exception(openError_);
    case OpenState::shut: throw engine::StateError("The database is closed");
    case OpenState::closed: break;
  }
  // Set before the work starts, so that a call from the before-open hook gets the connection and
  // does not start a second migration.
  openState_ = OpenState::opening;
  try {
    migrate();
    if (beforeOpenHook_) beforeOpenHook_(*this);
  } catch (...) {
    openError_ = std::current_exception();
    openState_ = OpenState::failed;
    throw;
  }
  openState_ = OpenState::open;
  return connection_;
}

// Does not wait for queued write units; `settleWrites` is the call that does. Afterwards
// `connection` throws a StateError.
void TavorinDatabase::close() {
  connection_.close();
  openState_ = OpenState::shut;
}

// Not a coroutine itself, so the check throws straight to the caller and not through the returned
// task.
QCoro::Task<PersistenceOutcome> TavorinDatabase::persistCurrentSession() {
  requireNoActionRunning();
  return persistInTurn();
}

QCoro::Task<PersistenceOutcome> TavorinDatabase::persistInTurn() {
  if (!persistSessionHook_) co_return lastPersistenceOutcome_;
  const std::weak_ptr<void> alive = alive_;
  // Held in the coroutine frame until the hook's task has finished, so the turn spans the whole
  // persisting.
  const WriteUnitTurns::Turn turn = co_await turns_.next();
  requireAlive(alive);
  QCoro::Task<PersistenceOutcome> persisting = persistSessionHook_();
  co_return co_await persisting;
}

// Returns true once no unit is left and false when the limit runs out first. The limit covers all
// rounds together: with 200 ms, a first wait of 150 ms leaves 50 ms for units queued meanwhile.
QCoro::Task<bool> TavorinDatabase::settleWrites(std::chrono::milliseconds limit) {
  const QDeadlineTimer deadline(limit);
  const std::weak_ptr<void> alive = alive_;
  // Units started while one ran queue behind it: wait for the newest until none is left.
  for (;;) {
    const QFuture<void> lastEnds = turns_.allEnded();
    if (lastEnds.isFinished()) co_return true;
    if (deadline.hasExpired()) co_return false;
    QFutureWatcher<void> watcher;
    watcher.setFuture(lastEnds);
    // Whether this ended by signal or by timeout is not looked at, because the next round checks
    // the queue and the deadline again.
    auto ending = qCoro(&watcher, &QFutureWatcher<void>::finished, std::chrono::milliseconds(deadline.remainingTime()));
    co_await std::move(ending);
    requireAlive(alive);
  }
}

// Only a database not yet opened runs the prepare hook; in any other state this goes straight to
// `open`.
QCoro::Task<> TavorinDatabase::openWithoutBlocking() {
  if (openState_ == OpenState::closed && prepareOpenHook_) {
    const std::weak_ptr<void> alive = alive_;
    QCoro::Task<> preparing = prepareOpenHook_();
    co_await preparing;
    requireAlive(alive);
  }
  open();
}

// A new SQLite file has `user_version` 0. Tables, indexes and the new version are committed
// together, so a failure midway leaves version 0 and no half-built schema. Any other version than
// 0 or `schemaVersion` is refused. The foreign key setting belongs to the connection and is not
// stored in the file, so it is made on every successful pass.
void TavorinDatabase::migrate() {
  sql::Statement versionQuery = connection_.prepare("PRAGMA user_version");
  versionQuery.step();
  const int64_t storedVersion = *versionQuery.integer(0);
  if (storedVersion == 0) {
    sql::Transaction transaction(connection_);
    for (const sql::TableDefinition* table : allSchemaEntities()) connection_.exec(table->createStatement());
    for (const std::string& statement : indexStatements()) connection_.exec(statement);
    connection_.exec("PRAGMA user_version = " + std::to_string(schemaVersion));
    transaction.commit();
  } else if (storedVersion != schemaVersion) {
    throw UnsupportedSchemaVersion(storedVersion, schemaVersion);
  }
  // Outside any transaction, where SQLite honours it.
  connection_.exec("PRAGMA foreign_keys = ON");
}

const sql::TableDefinition& TavorinDatabase::planRows() const {
  return planRowsTable();
}
const sql::TableDefinition& TavorinDatabase::financialEntities() const {
  return financialEntitiesTable();
}
const sql::TableDefinition& TavorinDatabase::financialSnapshots() const {
  return financialSnapshotsTable();
}
const sql::TableDefinition& TavorinDatabase::financialSnapshotItems() const {
  return financialSnapshotItemsTable();
}
const sql::TableDefinition& TavorinDatabase::currentFinancialStates() const {
  return currentFinancialStatesTable();
}
const sql::TableDefinition& TavorinDatabase::financialSettings() const {
  return financialSettingsTable();
}
const sql::TableDefinition& TavorinDatabase::simulationSettingsRows() const {
  return simulationSettingsRowsTable();
}
const sql::TableDefinition& TavorinDatabase::localPreferences() const {
  return localPreferencesTable();
}
const sql::TableDefinition& TavorinDatabase::syncMetadata() const {
  return syncMetadataTable();
}
const sql::TableDefinition& TavorinDatabase::schemaMetadata() const {
  return schemaMetadataTable();
}

void TavorinDatabase::requireNoActionRunning() const {
  if (actionRunning_) {
    throw engine::StateError("A write unit was started inside another without the running unit's context");
  }
}

// Reads only the token and no member, since the object may already be destroyed when this is
// called.
void TavorinDatabase::requireAlive(const std::weak_ptr<void>& alive) {
  if (alive.expired()) throw engine::StateError("The database is closed");
}

// With a hook, the hook receives the guarded action, and this function neither opens a transaction
// nor marks the unit. Without one, the action runs in a transaction here.
QCoro::Task<> TavorinDatabase::writeStep(UserDataWriteContext& unit, std::function<void()> run) {
  // While the action runs, the unit is reached only through its context.
  auto guarded = [this, run = std::move(run)] {
    actionRunning_ = true;
    try {
      run();
    } catch (...) {
      // Lowered on failure too; otherwise `persistCurrentSession` and `afterUserDataWrite` would
      // keep refusing calls.
      actionRunning_ = false;
      throw;
    }
    actionRunning_ = false;
  };
  if (userDataWriteHook_) {
    QCoro::Task<> writing = userDataWriteHook_(unit, guarded);
    co_await writing;
    co_return;
  }
  sql::Transaction transaction(connection());
  guarded();
  transaction.commit();
  // Reached only after the commit, so an action or commit that throws leaves the unit unmarked.
  unit.markUserDataCommitted();
}

// Runs the callback at once, on the caller's stack, and throws if called while a write action is
// running.
void TavorinDatabase::afterUserDataWrite(const std::function<void()>& callback) {
  requireNoActionRunning();
  callback();
}

TavorinDatabase& requireInjectedDatabase(TavorinDatabase* database) {
  if (!database) throw engine::ArgumentError("Must not be null", "database");
  return *database;
}

}  // namespace kestrova::app
